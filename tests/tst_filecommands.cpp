// The ファイル, 編集 and ヘルプ commands and the exit question of the main window.
#include "dialogs/optionwindow.h"
#include "editor/mainwindow.h"
#include "editor/messages.h"
#include "platform/help.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "store/cp932.h"
#include "store/recipe_file.h"
#include "tests/editorfixture.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace testsupport;

// Tests for the main window's file, edit and help commands and its exit question, driven through
// the window's own actions, buttons and text boxes, with message boxes and file dialogs answered
// by script. Answers and dialog replies are queued before the command that asks for them, and each
// test checks the page label, the name box, the session's record counts and the bytes on disk
// afterwards. init waits until the editor window is active, and cleanup closes every other visible
// top-level window before the editor is torn down, so no test meets another test's leftover option
// window, help viewer or menu.
class TestFileCommands : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { zelmora::ignoreFileSizeSignal(); }
    void init();
    void cleanup();

    void newCancelChangesNothing_data();
    void newCancelChangesNothing();
    void newStartsBlankRecipe_data();
    void newStartsBlankRecipe();
    void save_data();
    void save();
    void saveWithoutFile();
    void saveAsThenStore_data();
    void saveAsThenStore();
    void closeKeepsScreen();
    void exitQuestion_data();
    void exitQuestion();
    void exitQuestionThroughRealBox();
    void closingMainWindowEndsEditor();
    void editItemsActOnce_data();
    void editItemsActOnce();
    void helpOpensAtContents_data();
    void helpOpensAtContents();

private:
    // Appends a recipe through the screen: New data, a name, 登録・変更.
    void appendRecipe(const QString& dish)
    {
        trigger(objname::editor::NewData);
        child<QLineEdit>(objname::editor::DishName)->setText(dish);
        click(objname::editor::StoreButton);
    }
};

void TestFileCommands::init()
{
    setUpEditor();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestFileCommands::cleanup()
{
    // Any visible top-level window other than the editor, such as an option window or a help
    // viewer, is closed here so it cannot take focus or answer questions in the next test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window_.get() && w->isVisible())
            w->close();
    }
    tearDownEditor();
}

void TestFileCommands::newCancelChangesNothing_data()
{
    QTest::addColumn<bool>("cancelQuestion");
    QTest::newRow("キャンセル in the question") << true;
    QTest::newRow("cancel in the save dialog") << false;
}

void TestFileCommands::newCancelChangesNothing()
{
    QFETCH(bool, cancelQuestion);
    const QString path = fixture(3);
    open(path);
    click(objname::editor::NextButton);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("編集中"));
    // The first answer goes to the "close it?" question; OK lets the command go on to the save
    // dialog, which the nullopt reply below cancels.
    messages_->answers << (cancelQuestion ? platform::AnswerCancel : platform::AnswerOk);
    dialogs_->replies << std::nullopt;
    trigger(objname::editor::NewFile);
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown[0].text, QStringLiteral("ファイルがすでに開かれていますが、閉じますか？"));
    QCOMPARE(messages_->shown[0].title, QStringLiteral("新規作成"));
    QCOMPARE(messages_->shown[0].style, 1);
    // One dialog call fewer when the question is cancelled, because the save dialog is then never
    // shown.
    QCOMPARE(dialogs_->calls.size(), cancelQuestion ? 1 : 2);
    QCOMPARE(page(), QStringLiteral("2/3"));
    QCOMPARE(name(), QStringLiteral("編集中"));
    QVERIFY(window_->session().Modified());
    // Still open: the edit can be stored into the same file.
    click(objname::editor::StoreButton);
    // The dish name is decoded from 40 bytes at the start of slot 3 and compared without trailing
    // spaces, proving the file stayed open for the store.
    QCOMPARE(zelmora::trimTrailingSpaces(zelmora::decodeDishName(slotBytes(path, 3).constData(), 40)),
             QStringLiteral("編集中"));
}

void TestFileCommands::newStartsBlankRecipe_data()
{
    QTest::addColumn<int>("existing"); // recipes in the chosen file, -1 for a new file
    QTest::addColumn<bool>("fileOpen");
    QTest::addColumn<QString>("expected");
    // The new blank recipe is shown one past the last: for a file of 5 that is 6/5, for a new file
    // 1/0.
    QTest::newRow("file of 5, none open") << 5 << false << "6/5";
    QTest::newRow("new file, none open") << -1 << false << "1/0";
    QTest::newRow("file of 5, answering OK") << 5 << true << "6/5";
    QTest::newRow("new file, answering OK") << -1 << true << "1/0";
}

void TestFileCommands::newStartsBlankRecipe()
{
    QFETCH(int, existing);
    QFETCH(bool, fileOpen);
    QFETCH(QString, expected);
    // A negative count means a path that does not exist yet; otherwise a fixture of that many
    // recipes is written under its own name.
    const QString chosen = existing < 0 ? dir_->filePath(QStringLiteral("new.zlr")) : fixture(existing, "five.zlr");
    const QString old = fixture(2);
    if (fileOpen) {
        open(old);
        appendRecipe(QStringLiteral("追加")); // 3 recipes, header still says 2
        child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("捨てる"));
    }
    dialogs_->replies << chosen;
    trigger(objname::editor::NewFile);
    QCOMPARE(messages_->shown.size(), fileOpen ? 1 : 0);
    // Only the last dialog call matters here; when a file was open, an earlier call came from
    // opening it.
    const FileDialogScript::Call call = dialogs_->calls.last();
    QVERIFY(call.save);
    QCOMPARE(call.filter, QStringLiteral("zlrファイル(*.zlr)|*.zlr"));
    QCOMPARE(call.flags, 0x200006);
    QCOMPARE(page(), expected);
    QVERIFY(name().isEmpty());
    QVERIFY(!window_->session().Modified());
    QCOMPARE(child<QLabel>(objname::editor::Created)->text(),
             MainWindow::displayLocale(QLocale::system()).toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(objname::editor::DishName));
    if (fileOpen) {
        QCOMPARE(headerCount(old), 3); // counted when it was closed; the edit was dropped
        // The text typed after the append was never stored, so its CP932 bytes must be nowhere in
        // the old file.
        QVERIFY(!fileBytes(old).contains(zelmora::cp932::encode(QStringLiteral("捨てる"))));
    }
    // The chosen file keeps its recipes and takes the new one after them.
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("新しい"));
    click(objname::editor::StoreButton);
    // Worked number: 5 existing gives count 6, and a new file (-1) gives qMax(-1, 0) + 1 = 1.
    const int count = qMax(existing, 0) + 1;
    QCOMPARE(page(), QStringLiteral("%1/%1").arg(count));
    // One header slot plus count recipes: for 6 recipes that is 7 record lengths.
    QCOMPARE(QFile(chosen).size(), (count + 1) * zelmora::RECORD_LENGTH);
}

void TestFileCommands::save_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("edited recipe is written") << true;
    QTest::newRow("unedited recipe writes nothing") << false;
}

void TestFileCommands::save()
{
    QFETCH(bool, edited);
    const QString path = fixture(3);
    open(path);
    click(objname::editor::NextButton);
    const QByteArray before = fileBytes(path);
    // Without an edit the session stays unmodified, so Save must leave every byte as it was.
    if (edited)
        child<QPlainTextEdit>(objname::editor::Method)->setPlainText(QStringLiteral("蒸す。"));
    trigger(objname::editor::Save);
    QVERIFY(messages_->shown.isEmpty());
    QVERIFY(!window_->session().Modified());
    const QByteArray after = fileBytes(path);
    // The file changes exactly when the recipe was edited.
    QCOMPARE(after != before, edited);
    QCOMPARE(after.left(zelmora::RECORD_LENGTH), before.left(zelmora::RECORD_LENGTH)); // header untouched
    if (edited)
        QVERIFY(slotBytes(path, 3).contains(zelmora::cp932::encode(QStringLiteral("蒸す。"))));

    // A new recipe is appended, but neither the header nor the labels follow yet.
    trigger(objname::editor::NewData);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("四つ目"));
    trigger(objname::editor::Save);
    QCOMPARE(page(), QStringLiteral("4/3"));
    QCOMPARE(headerCount(path), 3);
    // Worked number: 5 record lengths is the header plus four recipes, while the header itself
    // still counts 3.
    QCOMPARE(QFile(path).size(), 5 * zelmora::RECORD_LENGTH);
}

void TestFileCommands::saveWithoutFile()
{
    trigger(objname::editor::Save);
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown[0].text, msg::NoFile);
    // The style value and title are compared as the editor passes them, without interpreting the
    // number.
    QCOMPARE(messages_->shown[0].style, 48);
    QCOMPARE(messages_->shown[0].title, QStringLiteral("Zelmora"));
}

void TestFileCommands::saveAsThenStore_data()
{
    QTest::addColumn<int>("targetCount");
    QTest::addColumn<QString>("shownPage");
    QTest::addColumn<QString>("shownName");
    // Recipe 3 is stored into the chosen file after its last recipe and shown where paging
    // on from there lands: itself, or recipe 1 when it was stored past the end.
    QTest::newRow("new file") << 0 << "1/1"
                              << "移した料理";
    QTest::newRow("file of one recipe") << 1 << "1/2"
                                        << "料理1";
    QTest::newRow("file of two recipes") << 2 << "3/3"
                                         << "移した料理";
}

void TestFileCommands::saveAsThenStore()
{
    QFETCH(int, targetCount);
    QFETCH(QString, shownPage);
    QFETCH(QString, shownName);
    const QString path = fixture(3);
    // With no recipes wanted, the target is only a path; the file is created by Save As.
    const QString target =
        targetCount > 0 ? fixture(targetCount, "copy.zlr") : dir_->filePath(QStringLiteral("copy.zlr"));
    open(path);
    click(objname::editor::NextButton);
    click(objname::editor::NextButton); // recipe 3
    // A cancel switches nothing.
    dialogs_->replies << std::nullopt;
    trigger(objname::editor::SaveAs);
    QVERIFY(window_->session().store().isOpen());
    QCOMPARE(window_->session().store().OpenFilePath(), path);

    dialogs_->replies << target;
    trigger(objname::editor::SaveAs);
    QVERIFY(messages_->shown.isEmpty());     // no question, whatever is on screen
    QCOMPARE(page(), QStringLiteral("3/3")); // the screen stays as it was
    QCOMPARE(name(), QStringLiteral("料理3"));
    QCOMPARE(child<QLabel>(objname::editor::PathPanel)->text(), path); // the status bar keeps the opened path
    // After Save As the session's store holds the chosen file, so its count is the target's, not
    // the 3 on screen.
    QCOMPARE(window_->session().store().RecordCount(), targetCount);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("移した料理"));
    click(objname::editor::StoreButton);
    QCOMPARE(page(), shownPage);
    QCOMPARE(name(), shownName);
    // The target gains one recipe after its own: one header slot plus targetCount + 1 recipes,
    // e.g. 2 record lengths for a new file.
    QCOMPARE(QFile(target).size(), (targetCount + 2) * zelmora::RECORD_LENGTH);
    // The file first opened keeps its header count, since the store went to the other file.
    QCOMPARE(headerCount(path), 3);
}

void TestFileCommands::closeKeepsScreen()
{
    const QString path = fixture(3);
    open(path);
    click(objname::editor::NextButton);
    const QByteArray before = fileBytes(path);
    trigger(objname::editor::CloseFile);
    // Closing drops the current record to 0 while the labels keep showing 2/3 and 料理2.
    QCOMPARE(window_->session().CurrentRecord(), 0);
    QVERIFY(!window_->session().store().isOpen());
    QCOMPARE(page(), QStringLiteral("2/3"));
    QCOMPARE(name(), QStringLiteral("料理2"));
    // With no file open, paging reports NoFile and leaves the name as it was.
    click(objname::editor::NextButton);
    QCOMPARE(messages_->texts(), QStringList{msg::NoFile});
    QCOMPARE(name(), QStringLiteral("料理2"));
    QCOMPARE(fileBytes(path), before);
    // Closing again does nothing, silently.
    trigger(objname::editor::CloseFile);
    QCOMPARE(messages_->shown.size(), 1);
}

void TestFileCommands::exitQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleteAll");
    QTest::addColumn<int>("header");
    // The same rows run once through the 終了 action and once through closing the window.
    for (const char* how : {"終了", "close box"}) {
        // Worked numbers: はい (6) after two appends writes 5 + 2 = 7 into the header; いいえ (7)
        // leaves 5; はい after deleting all writes 0.
        QTest::addRow("%s, はい after two appends", how) << how << 6 << false << 7;
        QTest::addRow("%s, いいえ after two appends", how) << how << 7 << false << 5;
        QTest::addRow("%s, はい after deleting all", how) << how << 6 << true << 0;
    }
}

void TestFileCommands::exitQuestion()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, deleteAll);
    QFETCH(int, header);
    const QString path = fixture(5);
    open(path);
    if (deleteAll) {
        // Deleting record 1 five times empties the file, as each delete moves the remaining
        // records down by one.
        for (int i = 0; i < 5; ++i)
            QVERIFY(window_->session().store().DeleteRecord(1));
        // Asking for record 1 of an empty store leaves the current record at 0.
        window_->session().GetRecord(1);
        QCOMPARE(window_->session().CurrentRecord(), 0);
    } else {
        appendRecipe(QStringLiteral("六"));
        appendRecipe(QStringLiteral("七"));
        // This edit on screen is never stored before exit, so only the answer decides whether it
        // reaches the file.
        child<QPlainTextEdit>(objname::editor::Method)->setPlainText(QStringLiteral("八"));
    }
    messages_->defaultAnswer = answer;
    if (how == QLatin1String("終了"))
        trigger(objname::editor::Exit);
    else
        window_->close();
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown[0].text, QStringLiteral("データが更新されています。保存しますか？"));
    QCOMPARE(messages_->shown[0].title, QStringLiteral("終了"));
    QCOMPARE(messages_->shown[0].style, 4);
    QVERIFY(!window_->isVisible());
    QVERIFY(!window_->session().store().isOpen());
    QCOMPARE(headerCount(path), header);
    // はい also stores the edited recipe on screen; いいえ drops it.
    if (!deleteAll)
        QCOMPARE(fileBytes(path).contains(zelmora::cp932::encode(QStringLiteral("八"))), answer == 6);
    // The file is reopened by a separate reader so the header count is checked as written, not as
    // the session remembers it.
    zelmora::RecipeFile reread;
    QVERIFY(reread.open(path));
    QCOMPARE(reread.recordCount(), header);
}

void TestFileCommands::exitQuestionThroughRealBox()
{
    // Nothing changed and no file open: the question is still asked, answered in the real box.
    messages_.reset();
    QString text;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->windowTitle() + QLatin1Char('|') + box->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QStringLiteral("はい(&Y)"))
                b->click();
        }
    });
    trigger(objname::editor::Exit);
    QCOMPARE(text, QStringLiteral("終了|データが更新されています。保存しますか？"));
    QVERIFY(!window_->isVisible());
}

void TestFileCommands::closingMainWindowEndsEditor()
{
    trigger(objname::editor::Option);
    auto* option = window_->findChild<OptionWindow*>();
    // The option window must not be parented to the editor, so findChild on the editor finds
    // nothing.
    QVERIFY(!option); // a window of its own, not a child
    QWidget* form4 = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(objname::OptionWindow) && w->isVisible())
            form4 = w;
    }
    QVERIFY(form4);
    // The QPointer turns null once the option window is deleted, which QTRY_VERIFY waits for.
    QPointer<QWidget> guard(form4);
    window_->close();
    // Closing the editor still asks its one exit question, which the recorder answers.
    QCOMPARE(messages_->shown.size(), 1);
    QTRY_VERIFY(!guard); // closed and gone with the main window
}

void TestFileCommands::editItemsActOnce_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("accessKey");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("text");      // the box afterwards
    QTest::addColumn<QString>("clipboard"); // the clipboard afterwards
    // Each box holds "abc" typed, then "X" pasted over it (selected); the clipboard holds "Q".
    const struct {
        const char* item;
        Qt::Key accessKey;
        const char* text;
        const char* clipboard;
    } ops[] = {
        {objname::editor::Undo, Qt::Key_U, "abc", "Q"}, // undo: once takes back the paste, twice the typing
        {objname::editor::Cut, Qt::Key_T, "", "X"},
        {objname::editor::Copy, Qt::Key_C, "X", "X"},
        {objname::editor::Paste, Qt::Key_P, "Q", "Q"}, // twice would give "QQ"; without the selection "XQ"
    };
    // The item triggered (as a mouse click does), its own chord, and the menu opened by keys:
    // Alt+E, or Alt alone and then E, followed by the item's access key.
    for (const char* box : {objname::editor::DishName, objname::editor::Method, objname::editor::DishKind}) {
        for (const auto& op : ops) {
            // Every box and item is tried by each of the four routes, so a route that delivers the
            // command twice shows up as a second run.
            for (const char* route : {"menu", "chord", "Alt+E", "Alt, E"}) {
                QTest::addRow("%s %s by %s", box, op.item, route)
                    << box << op.item << int(op.accessKey) << route << op.text << op.clipboard;
            }
        }
    }
}

void TestFileCommands::editItemsActOnce()
{
    QFETCH(QString, box);
    QFETCH(QString, item);
    QFETCH(int, accessKey);
    QFETCH(QString, route);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Object names are Latin-1 C strings, so the row's QString is converted back before the
    // lookup.
    QWidget* target = child<QWidget>(box.toLatin1().constData());
    QWidget* textPart = target;
    // For the combo box the text is cleared first, and its line edit is the part whose contents
    // are read.
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        combo->setEditText(QString());
        textPart = combo->lineEdit();
    }
    target->setFocus();
    // Focus arrives through the event loop, so the comparison is retried until the box holds it.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    auto contents = [textPart] {
        if (auto* line = qobject_cast<QLineEdit*>(textPart))
            return line->text();
        return qobject_cast<QPlainTextEdit*>(textPart)->toPlainText();
    };
    typeText(target, QStringLiteral("abc"));
    // Select all, paste "X" over "abc", then select all again so "X" is selected when the item
    // runs.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier); // select all
    QApplication::clipboard()->setText(QStringLiteral("X"));
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(contents(), QStringLiteral("X"));
    QApplication::clipboard()->setText(QStringLiteral("Q"));

    QAction* action = child<QAction>(item.toLatin1().constData());
    int runs = 0;
    // Counts the action's triggers so that a route delivering the command twice is caught.
    connect(action, &QAction::triggered, this, [&runs] { ++runs; });
    if (route == QLatin1String("chord")) {
        // The action's own shortcut is sent to the editor window, as the user's chord would be.
        QTest::keySequence(window_.get(), action->shortcut());
    } else if (route == QLatin1String("menu")) {
        action->trigger();
    } else {
        // The real menu bar, driven by keys as a user does.
        if (route == QLatin1String("Alt+E")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        } else {
            // Alt pressed and released on its own, then E, as a user opens the menu in two steps.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E);
        }
        // The popup opens through the event loop; it must be the edit menu itself before its
        // access key is pressed.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QCOMPARE(QApplication::activePopupWidget(), child<QMenu>(objname::editor::EditMenu));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(accessKey));
        // The menu must close after the item runs, or later keys would go to it instead of the
        // box.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    QTest::qWait(20); // the keys sent by the item arrive once it has returned
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QCOMPARE(contents(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestFileCommands::helpOpensAtContents_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("目次") << objname::editor::Contents;
    QTest::addRow("F1 in a text box") << objname::editor::Method;
    QTest::addRow("F1 on a button") << objname::editor::StoreButton;
}

void TestFileCommands::helpOpensAtContents()
{
    QFETCH(QString, how);
    // The help file is expected beside the executable under a fixed name, and must exist there.
    QCOMPARE(platform::helpFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/Zelmora.hlp"));
    QVERIFY(QFile::exists(platform::helpFile()));
    if (how == QLatin1String(objname::editor::Contents)) {
        trigger(objname::editor::Contents);
    } else {
        QWidget* w = child<QWidget>(how.toLatin1().constData());
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
    }
    auto findViewer = [] {
        // The last visible help viewer among the top-level windows, or null when none is showing
        // yet.
        platform::HelpViewer* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* v = qobject_cast<platform::HelpViewer*>(w); v && v->isVisible())
                found = v;
        }
        return found;
    };
    QTRY_VERIFY(findViewer());
    platform::HelpViewer* viewer = findViewer();
    QTextBrowser* browser = viewer->browser();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(platform::helpFile()));
    QCOMPARE(browser->documentTitle(), QStringLiteral("ゼルモラ ヘルプ"));
    // The first page is the contents.
    const QString heading = browser->toPlainText().trimmed().section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(heading.endsWith(QStringLiteral("目次")), qPrintable(heading));
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QVERIFY(messages_->shown.isEmpty());

    // Away from the contents, F1 again brings them back in the same viewer.
    browser->scrollToAnchor(QStringLiteral("backup"));
    QTest::keyClick(browser, Qt::Key_F1);
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    int viewers = 0;
    // Visible viewers are counted to prove F1 reused the open viewer rather than opening a second
    // one.
    for (QWidget* w : QApplication::topLevelWidgets())
        viewers += qobject_cast<platform::HelpViewer*>(w) && w->isVisible();
    QCOMPARE(viewers, 1);
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
