// The main window: binding of the controls to the open file, paging, change tracking and Open.
#include "editor/mainwindow.h"
#include "editor/messages.h"
#include "platform/objectnames.h"
#include "platform/twips.h"
#include "startup/startup.h"
#include "store/cp932.h"
#include "store/oledate.h"
#include "store/recipe_file.h"
#include "tests/editorfixture.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;
using zelmora::RecipeRecord;

// Qt Test runs each private slot as a test and pairs every name_data slot with the slot of the
// same name, which then runs once per row. window_, dialogs_, messages_, dir_ and the helpers
// child, click, trigger, open, fixture, page, name and slotBytes come from EditorFixture.
class TestMainWindow : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, while init and cleanup run around every test and every data
    // row, so this call holds for the whole run.
    void initTestCase() { zelmora::ignoreFileSizeSignal(); }
    void init();
    void cleanup();

    void startUpState();
    void layoutAndMenus();
    void labels_data();
    void labels();
    void openShowsFirstRecipe();
    void paging_data();
    void paging();
    void emptyFilePaging_data();
    void emptyFilePaging();
    void noFileMessages_data();
    void noFileMessages();
    void editThenNextStores();
    void unchangedMoveWritesNothing();
    void newRecipeStore();
    void kindBoxTracking();
    void typedKindNameChoosesNothing_data();
    void typedKindNameChoosesNothing();
    void longNameShownFromStart();
    void restoredClientAreaBelowMenuBar();
    void trailingSpacesAndLineBreaks();
    void longNameIsCut();
    void storeAsksBeforeUnkeptCharacters_data();
    void storeAsksBeforeUnkeptCharacters();
    void exitGoesBackToUnkeptCharacters();
    void writeFailureKeepsEdit();
    void cancelledOpenChangesNothing();
    void openSwitchDropsEditAndCountsHeader();
    void failedOpen_data();
    void failedOpen();
    void openThroughRealDialog();
    void newDataAfterSwitchKeepsRecipeOne();
    void fullFileTakesNoNewRecipe_data();
    void fullFileTakesNoNewRecipe();
    void clockTexts_data();
    void clockTexts();
};

// Each test and each data row gets a newly built editor, so no open file, queued answer or
// recorded message carries over between rows.
void TestMainWindow::init()
{
    setUpEditor();
}

// Pairs with init: tearDownEditor runs after every row, whether it passed or failed.
void TestMainWindow::cleanup()
{
    tearDownEditor();
}

void TestMainWindow::startUpState()
{
    QCOMPARE(window_->windowTitle(), QStringLiteral("Zelmora"));
    QVERIFY(window_->windowState() & Qt::WindowMaximized);
    QCOMPARE(window_->session().CurrentRecord(), 0);
    // Unlike the state after opening a file, which openShowsFirstRecipe checks as unmodified.
    QVERIFY(window_->session().Modified()); // choosing the first kind at start-up counts as an edit
    auto* combo = child<QComboBox>(objname::editor::DishKind);
    // The 26 entries run from index 0, the no-kind entry chosen at start, to index 25.
    QCOMPARE(combo->count(), 26);
    QCOMPARE(combo->itemText(0), QStringLiteral("(なし)"));
    QCOMPARE(combo->itemText(25), QStringLiteral("その他"));
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(page().isEmpty());
    QVERIFY(!child<QLabel>(objname::editor::DatePanel)->text().isEmpty());
    QVERIFY(child<QLabel>(objname::editor::TimePanel)->text().contains(QLatin1Char(':')));
    QVERIFY(child<QLabel>(objname::editor::PathPanel)->text().isEmpty());
}

void TestMainWindow::layoutAndMenus()
{
    // Twips map to pixels at the screen's logical DPI.
    const double dpi = window_->logicalDpiX();
    // The Method box is placed in twips, 1440 to the inch. At 96 DPI its left edge of 3960 twips
    // is qRound(3960 × 96 / 1440) = 264 pixels, and its width of 3852 twips is qRound(256.8) =
    // 257.
    const QRect text5 = child<QPlainTextEdit>(objname::editor::Method)->geometry();
    QCOMPARE(text5.x(), qRound(3960 * dpi / 1440));
    QCOMPARE(text5.width(), qRound(3852 * dpi / 1440));
    QCOMPARE(child<QPlainTextEdit>(objname::editor::Method)->lineWrapMode(), QPlainTextEdit::NoWrap);

    // Every menu item by its name spelled out, so a wrong constant in objectnames.h fails here.
    const struct {
        // Object name under which the action is looked up.
        const char* name;
        // Caption in UTF-16; the & marks the mnemonic letter and is part of text(), so it is
        // compared too.
        const char16_t* caption;
        // An empty QKeySequence, written {}, means the action must have no shortcut at all.
        QKeySequence key;
    } items[] = {
        {objname::editor::NewFile, u"新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {objname::editor::Open, u"ゼルモラを開く(&O)", QKeySequence(Qt::Key_F5)},
        {objname::editor::Save, u"ゼルモラの上書き保存(&S)", {}},
        {objname::editor::SaveAs, u"ゼルモラを名前を付けて保存(&A)", {}},
        {objname::editor::CloseFile, u"ゼルモラを閉じる(&Q)", {}},
        {objname::editor::Option, u"オプション(&O)", {}},
        {objname::editor::PhoneView, u"スマートフォンで見る(&K)...", {}},
        {objname::editor::Exit, u"終了(&X)", {}},
        {objname::editor::Undo, u"元に戻す(&U)", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {objname::editor::Cut, u"切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {objname::editor::Copy, u"コピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {objname::editor::Paste, u"貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {objname::editor::Jump, u"ジャンプ(&G)", QKeySequence(Qt::Key_F4)},
        {objname::editor::NewData, u"新規データ(&N)", QKeySequence(Qt::Key_F2)},
        {objname::editor::Delete, u"削除(&D)", {}},
        {objname::editor::Search, u"検索(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {objname::editor::Next, u"次(&X)", QKeySequence(Qt::Key_F7)},
        {objname::editor::Previous, u"前(&P)", QKeySequence(Qt::Key_F6)},
        {objname::editor::Contents, u"目次(&M)", {}},
        {objname::editor::About, u"バーション情報...(&A)", {}},
    };
    for (const auto& item : items) {
        auto* action = child<QAction>(item.name);
        QCOMPARE(action->text(), QString::fromUtf16(item.caption));
        QCOMPARE(action->shortcut(), item.key);
    }
    // 次 stands above 前 in the データ menu.
    const QList<QAction*> data = child<QMenu>(objname::editor::DataMenu)->actions();
    // The position in the menu's action list decides the order in which the items are shown.
    QVERIFY(data.indexOf(child<QAction>(objname::editor::Next)) <
            data.indexOf(child<QAction>(objname::editor::Previous)));

    // Tab order: 備考２ right after 備考１, the buttons last.
    const char* order[] = {objname::editor::DishName,   objname::editor::DishKind,       objname::editor::Note1,
                           objname::editor::Note2,      objname::editor::Ingredients,    objname::editor::Method,
                           objname::editor::Nutrients,  objname::editor::PreviousButton, objname::editor::NextButton,
                           objname::editor::StoreButton};
    // For each neighbouring pair, walks the focus chain from the earlier control to the next
    // widget that takes focus and has an object name, and expects the later control there. Unnamed
    // or non-focusable widgets in between are skipped.
    for (size_t i = 1; i < std::size(order); ++i) {
        QWidget* next = child<QWidget>(order[i - 1])->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || next->objectName().isEmpty())
            next = next->nextInFocusChain();
        QCOMPARE(next->objectName(), QString::fromLatin1(order[i]));
    }
    // None of the three buttons is a default or auto-default button, so Enter pressed in a box
    // presses none of them.
    for (const char* b : {objname::editor::PreviousButton, objname::editor::NextButton, objname::editor::StoreButton}) {
        QVERIFY(!child<QPushButton>(b)->isDefault());
        QVERIFY(!child<QPushButton>(b)->autoDefault());
    }
}

void TestMainWindow::labels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("buddy"); // the box it names, if any

    // Adds one row named after the label's object name. buddy defaults to "" for labels that name
    // no box.
    auto row = [](const char* label, const char16_t* text, const char* buddy = "") {
        QTest::newRow(label) << QString::fromLatin1(label) << QString::fromUtf16(text) << QString::fromLatin1(buddy);
    };
    using namespace objname::editor;
    row(DishNameLabel, u"料理名", DishName);
    row(DishKindLabel, u"料理の種類", DishKind);
    row(IngredientsLabel, u"材料・分量", Ingredients);
    row(MethodLabel, u"作り方", Method);
    row(NutrientsLabel, u"栄養素", Nutrients);
    row(Note1Label, u"備考１", Note1);
    row(Note2Label, u"備考２", Note2);
    // The creation date, record number and last-update labels take the default empty buddy.
    row(CreatedLabel, u"作成日");
    row(PageLabel, u"レコード番号");
    row(UpdatedLabel, u"最終更新日");
}

// Every caption over a control, to the letter, and the box each field's caption names.
void TestMainWindow::labels()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, buddy);
    auto* shown = child<QLabel>(qPrintable(label));
    QCOMPARE(shown->text(), text);
    // A label without a buddy gives a null QString, which compares equal to the empty string from
    // fromLatin1(""), so both cases share one comparison.
    QCOMPARE(shown->buddy() ? shown->buddy()->objectName() : QString(), buddy);
}

void TestMainWindow::openShowsFirstRecipe()
{
    // fixture(3) gives a file of three recipes, named 料理1 to 料理3 as the checks in these tests
    // show.
    const QString path = fixture(3);
    open(path);
    // Open asks dialogs_ exactly once, for opening rather than saving, with the filter given as
    // description|pattern pairs.
    QCOMPARE(dialogs_->calls.size(), 1);
    QCOMPARE(dialogs_->calls[0].filter,
             QStringLiteral("zlrファイル(*.zlr)|*.zlr|ゼルモラバックアップファイル(*.zlb)|*.zlb"));
    QVERIFY(!dialogs_->calls[0].save);
    // After opening, the first recipe is current, and the page label reads current/count.
    QCOMPARE(window_->session().CurrentRecord(), 1);
    QCOMPARE(page(), QStringLiteral("1/3"));
    QCOMPARE(name(), QStringLiteral("料理1"));
    QCOMPARE(child<QComboBox>(objname::editor::DishKind)->currentIndex(), 1);
    QCOMPARE(child<QPlainTextEdit>(objname::editor::Ingredients)->toPlainText(),
             QStringLiteral("卵 1個\n砂糖 大さじ1"));
    // Dates are shown in displayLocale's short format, so the expected text follows the system
    // locale the test runs under.
    QCOMPARE(child<QLabel>(objname::editor::Created)->text(),
             MainWindow::displayLocale(QLocale::system()).toString(QDate(1997, 2, 23), QLocale::ShortFormat));
    QCOMPARE(child<QLabel>(objname::editor::PathPanel)->text(), path);
    // Loading a recipe into the controls is not an edit.
    QVERIFY(!window_->session().Modified());
}

void TestMainWindow::paging_data()
{
    // Each step is an object name. paging clicks names that start with "Command" and triggers the
    // rest as menu actions.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // Three Nexts from 1/3 go to 2, then 3, then wrap to 1.
    QTest::newRow(">> from 3 wraps to 1")
        << QStringList{objname::editor::NextButton, objname::editor::NextButton, objname::editor::NextButton} << "1/3";
    // Previous on recipe 1 wraps to the last recipe.
    QTest::newRow("<< from 1 wraps to 3") << QStringList{objname::editor::PreviousButton} << "3/3";
    QTest::newRow("F7 then F6") << QStringList{objname::editor::Next, objname::editor::Previous} << "1/3";
    // Store with nothing edited leaves the window on recipe 2.
    QTest::newRow("store keeps the recipe")
        << QStringList{objname::editor::NextButton, objname::editor::StoreButton} << "2/3";
}

void TestMainWindow::paging()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    open(fixture(3));
    for (const QString& s : steps) {
        // The "Command" prefix alone decides the kind of control, so a button name without it
        // would be looked up as an action.
        if (s.startsWith(QLatin1String("Command")))
            click(s.toLatin1().constData());
        else
            trigger(s.toLatin1().constData());
    }
    QCOMPARE(page(), expected);
    // The number before the slash picks the expected name: "3/3" expects 料理3.
    QCOMPARE(name(), QStringLiteral("料理") + expected.section(QLatin1Char('/'), 0, 0));
    QVERIFY(messages_->shown.isEmpty());
}

void TestMainWindow::emptyFilePaging_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("<< stays on a blank recipe 1") << objname::editor::PreviousButton << "1/0";
    QTest::newRow(">> ends with no recipe") << objname::editor::NextButton << "0/0";
}

void TestMainWindow::emptyFilePaging()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    // new.zlr does not exist in dir_; opening it gives an empty file, with no current record and a
    // count of 0.
    open(dir_->filePath(QStringLiteral("new.zlr")));
    QCOMPARE(page(), QStringLiteral("0/0"));
    QCOMPARE(window_->session().CurrentRecord(), 0);
    // GetRecord(0) shows a blank recipe 1 in a file of 0 recipes.
    window_->session().GetRecord(0);
    QCOMPARE(page(), QStringLiteral("1/0"));
    // The two buttons end differently: Previous stays on the blank "1/0", while Next leaves "0/0".
    click(button.toLatin1().constData());
    QCOMPARE(page(), expected);
    QVERIFY(name().isEmpty());
}

void TestMainWindow::noFileMessages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("message");
    // Only the backward commands show the short form of the no-file message; forward and store
    // show the full one.
    QTest::newRow("<<") << objname::editor::PreviousButton << msg::NoFileShort;
    QTest::newRow(">>") << objname::editor::NextButton << msg::NoFile;
    QTest::newRow("登録・変更") << objname::editor::StoreButton << msg::NoFile;
    QTest::newRow("前") << objname::editor::Previous << msg::NoFileShort;
    QTest::newRow("次") << objname::editor::Next << msg::NoFile;
}

void TestMainWindow::noFileMessages()
{
    QFETCH(QString, control);
    QFETCH(QString, message);
    const QByteArray c = control.toLatin1();
    // Unlike paging, the kind of control is found by looking for a push button with that name;
    // anything else is triggered as an action.
    if (window_->findChild<QPushButton*>(control))
        click(c.constData());
    else
        trigger(c.constData());
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown[0].text, message);
    QCOMPARE(messages_->shown[0].style, 48);
    QCOMPARE(messages_->shown[0].title, QStringLiteral("Zelmora"));
    // With no file open, no command moves off record 0.
    QCOMPARE(window_->session().CurrentRecord(), 0);
}

void TestMainWindow::editThenNextStores()
{
    const QString path = fixture(3);
    open(path);
    // Moves to recipe 2, which lives in slot 3: slots count from the header, one ahead of the
    // record number.
    click(objname::editor::NextButton);
    const QByteArray before = slotBytes(path, 3);
    child<QPlainTextEdit>(objname::editor::Method)->setPlainText(QStringLiteral("煮る。\n蒸らす。"));
    QVERIFY(window_->session().Modified());
    // Taken before the store so that the stored update time can be checked against it.
    const double start = zelmora::oleNow();
    // Next on a modified recipe stores it first, then moves on to 3/3 and clears Modified.
    click(objname::editor::NextButton);
    QCOMPARE(page(), QStringLiteral("3/3"));
    QVERIFY(!window_->session().Modified());
    const QByteArray after = slotBytes(path, 3);
    QVERIFY(after != before);
    const RecipeRecord stored = zelmora::decodeRecord(after.constData(), after.size());
    // The box's \n line breaks are stored as \r\n; trailing padding is trimmed before comparing.
    QCOMPARE(zelmora::trimTrailingSpaces(stored.Method), QStringLiteral("煮る。\r\n蒸らす。"));
    QCOMPARE(zelmora::trimTrailingSpaces(stored.DishName), QStringLiteral("料理2"));
    // OLE dates count days, so 1.0 / 86400 allows one second of clock rounding.
    QVERIFY(stored.UpdatedOn >= start - 1.0 / 86400);
    // Storing keeps the creation date exactly; only the update date changes.
    QCOMPARE(stored.CreatedOn, 35483.5 + 2);
    // The header still counts 3, because rewriting a recipe adds none.
    QCOMPARE(headerCount(path), 3);
}

void TestMainWindow::unchangedMoveWritesNothing()
{
    const QString path = fixture(3);
    open(path);
    // Whole-file snapshot: neither moving nor storing an unedited recipe may write a byte, not
    // even the update date.
    const QByteArray before = fileBytes(path);
    click(objname::editor::NextButton);
    click(objname::editor::NextButton);
    click(objname::editor::StoreButton);
    click(objname::editor::PreviousButton);
    QCOMPARE(fileBytes(path), before);
}

void TestMainWindow::newRecipeStore()
{
    // "4/3": typing a name and storing appends it as "4/4"; without an edit it wraps to "1/3".
    const QString path = fixture(3);
    open(path);
    // NewData shows a blank recipe numbered one past the count.
    trigger(objname::editor::NewData);
    QCOMPARE(page(), QStringLiteral("4/3"));
    QVERIFY(name().isEmpty());
    // A new recipe's creation label shows today before anything is stored.
    QCOMPARE(child<QLabel>(objname::editor::Created)->text(),
             MainWindow::displayLocale(QLocale::system()).toString(QDate::currentDate(), QLocale::ShortFormat));
    // Stored without an edit, nothing is appended and paging wraps to recipe 1.
    click(objname::editor::StoreButton);
    QCOMPARE(page(), QStringLiteral("1/3"));
    trigger(objname::editor::NewData);
    typeText(child<QLineEdit>(objname::editor::DishName), QStringLiteral("新しい料理"));
    click(objname::editor::StoreButton);
    // With a name typed, storing appends recipe 4 and raises the count to 4.
    QCOMPARE(page(), QStringLiteral("4/4"));
    QCOMPARE(name(), QStringLiteral("新しい料理"));
    QCOMPARE(child<QComboBox>(objname::editor::DishKind)->currentIndex(), 0);
    // The header plus four recipes, each RECORD_LENGTH bytes, make (1 + 4) slots.
    QCOMPARE(QFile(path).size(), 5 * zelmora::RECORD_LENGTH);
}

void TestMainWindow::kindBoxTracking()
{
    const QString path = fixture(3);
    open(path);
    auto* combo = child<QComboBox>(objname::editor::DishKind);
    // Typing into the box is no edit and chooses no entry.
    typeText(combo->lineEdit(), QStringLiteral("和"));
    QVERIFY(!window_->session().Modified());
    // Choosing from the list is an edit.
    combo->setCurrentIndex(5);
    QVERIFY(window_->session().Modified());
    // Reloading recipe 2 clears Modified and drops the chosen kind.
    window_->session().GetRecord(2);
    QVERIFY(!window_->session().Modified());
    // Typed text is stored as no kind (-1) and reads back as an empty box.
    typeText(combo->lineEdit(), QStringLiteral("和食"));
    // Typing a kind alone is not an edit, so a name change is what makes the store write.
    typeText(child<QLineEdit>(objname::editor::DishName), QStringLiteral("!"));
    click(objname::editor::StoreButton);
    // Recipe 2 is in slot 3; the typed kind reaches the file as -1.
    QCOMPARE(zelmora::decodeRecord(slotBytes(path, 3).constData(), zelmora::RECORD_LENGTH).DishKind, qint16(-1));
    // Read back from the file, -1 selects no entry and leaves the text empty.
    QCOMPARE(combo->currentIndex(), -1);
    QVERIFY(combo->currentText().isEmpty());
    // A kind outside the list read from a file also shows an empty box.
    window_->session().GetRecord(1);
    // Recipe 1's kind, index 1 as openShowsFirstRecipe reads it, shows its entry text again after
    // recipe 2's empty box.
    QCOMPARE(combo->currentText(), QStringLiteral("おもてなし"));
}

void TestMainWindow::typedKindNameChoosesNothing_data()
{
    // The key that ends the typing: Tab leaves the box, and Return confirms in it.
    QTest::addColumn<int>("endKey");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// Typing an entry's exact name and leaving the box (or pressing Enter) is still typing:
// no entry is chosen and the recipe is not marked as edited.
void TestMainWindow::typedKindNameChoosesNothing()
{
    QFETCH(int, endKey);
    const QString path = fixture(3);
    open(path);
    window_->session().GetRecord(2);
    const QByteArray before = fileBytes(path);
    // Key clicks reach the combo only while the window is active and the combo has focus. Focus
    // can change later than setFocus returns, hence the QTRY wait.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* combo = child<QComboBox>(objname::editor::DishKind);
    combo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), combo);
    // Ctrl+A selects the box's text, so the typing replaces it.
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    typeText(combo, QStringLiteral("パスタ")); // entry 13
    QTest::keyClick(combo, Qt::Key(endKey));
    QVERIFY(!window_->session().Modified());
    // F7 with nothing modified moves without storing, so the file stays byte-identical.
    trigger(objname::editor::Next); // F7: nothing to store
    QCOMPARE(fileBytes(path), before);

    // Stored with another edit, the typed kind is no kind.
    window_->session().GetRecord(2);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    typeText(combo, QStringLiteral("パスタ"));
    QTest::keyClick(combo, Qt::Key(endKey));
    // The name change makes the recipe modified, so F7 stores it, kind and all.
    typeText(child<QLineEdit>(objname::editor::DishName), QStringLiteral("!"));
    trigger(objname::editor::Next);
    // The typed text equals entry 13's name, yet the stored kind is -1.
    QCOMPARE(zelmora::decodeRecord(slotBytes(path, 3).constData(), zelmora::RECORD_LENGTH).DishKind, qint16(-1));

    // A choice in the list still counts, also of the entry whose name was typed.
    window_->session().GetRecord(2);
    // Choosing entry 13 from the list is an edit, even though typing the same name was not.
    combo->setCurrentIndex(13);
    QVERIFY(window_->session().Modified());
}

void TestMainWindow::longNameShownFromStart()
{
    const QString path = fixture(2);
    const QString longName = QStringLiteral("とても長い料理の名前がここに二十文字ある");
    {
        // Scoped so the RecipeFile is closed before the editor opens the same path; failedOpen's
        // locked row shows that an open RecipeFile stops a second open.
        zelmora::RecipeFile file;
        QVERIFY(file.open(path));
        zelmora::RecipeRecord rec = sampleRecipe(2);
        rec.DishName = longName;
        QVERIFY(file.writeRecord(2, rec));
    }
    open(path);
    window_->session().GetRecord(2);
    auto* box = child<QLineEdit>(objname::editor::DishName);
    QCOMPARE(box->text(), longName);
    // Confirms the case is real: the text is wider than the box.
    QVERIFY(box->fontMetrics().horizontalAdvance(longName) > box->width()); // it cannot all be seen
    // grab paints the box, so its scroll position is worked out as it would be on screen.
    box->grab();                                                            // painted as the user sees it
    // The first characters are in view: the cursor at the start, at the box's left edge.
    QCOMPARE(box->cursorPosition(), 0);
    // The cursor rectangle is in box coordinates; position 0 drawn within the first quarter of the
    // width means the text starts at the left edge.
    const int cursorLeft = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    QVERIFY2(cursorLeft < box->width() / 4, qPrintable(QString::number(cursorLeft)));
}

void TestMainWindow::restoredClientAreaBelowMenuBar()
{
    // Leaves the maximized start state. The state change can arrive later, hence QTRY.
    window_->showNormal();
    QTRY_VERIFY(!(window_->windowState() & Qt::WindowMaximized));
    // A client area of 9300 × 4404 twips is, at 96 DPI, 620 × 293.6 pixels before rounding.
    const QSize client(platform::twipsToPixelsX(9300, window_.get()), platform::twipsToPixelsY(4404, window_.get()));
    // The restored window adds the menu bar's height on top of the client area.
    const QSize restored = QSize(client.width(), client.height() + window_->menuBar()->height());
    // expandedTo raises each dimension of the expected size to at least minimumSizeHint.
    QTRY_COMPARE(window_->size(), restored.expandedTo(window_->minimumSizeHint()));
    // The area under the menu bar holds the controls and the status bar, and shows every
    // control whole, however small the window is made.
    for (const QSize asked : {restored, QSize(200, 150)}) {
        window_->resize(asked);
        QTRY_COMPARE(window_->size(), asked.expandedTo(window_->minimumSizeHint()));
        QWidget* central = window_->centralWidget();
        QCOMPARE(central->y(), window_->menuBar()->height());
        // The central widget and the status bar together fill the height below the menu bar,
        // leaving no gap.
        QCOMPARE(central->height() + window_->statusBar()->height(), window_->height() - central->y());
        // Only the central widget's direct children are checked, and each must lie wholly inside
        // it.
        for (QWidget* control : central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(central->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
}

void TestMainWindow::trailingSpacesAndLineBreaks()
{
    const QString path = fixture(1);
    open(path);
    // Leading spaces must survive a store; trailing ones must not.
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("  スープ  "));
    child<QPlainTextEdit>(objname::editor::Note2)->setPlainText(QStringLiteral("一行目\n 二行目  "));
    click(objname::editor::StoreButton);
    const QByteArray slot = slotBytes(path, 2);
    // The name field is 40 bytes. "  スープ" encodes to 2 + 3 × 2 = 8 CP932 bytes, followed by 32
    // space bytes of padding.
    QCOMPARE(slot.left(40), zelmora::cp932::encode(QStringLiteral("  スープ")) + QByteArray(32, ' '));
    // After the store, the box shows the stored text with its trailing spaces gone.
    QCOMPARE(name(), QStringLiteral("  スープ"));
    // Trailing spaces are trimmed from the end of the text only; the second line's leading space
    // stays.
    QCOMPARE(child<QPlainTextEdit>(objname::editor::Note2)->toPlainText(), QStringLiteral("一行目\n 二行目"));
    // Note2 starts at byte 14542 of the slot, with its lines joined by \r\n.
    QVERIFY(slot.mid(14542, 500).startsWith(zelmora::cp932::encode(QStringLiteral("一行目\r\n 二行目"))));
}

void TestMainWindow::longNameIsCut()
{
    const QString path = fixture(1);
    open(path);
    const QString longName = QString(30, QChar(0x30AB)); // カ × 30: 60 bytes
    child<QLineEdit>(objname::editor::DishName)->setText(longName);
    QCOMPARE(name(), longName); // the box takes any length
    click(objname::editor::StoreButton);
    // The 40-byte name field holds 20 of the 2-byte characters; the rest is cut, and the box shows
    // what was kept.
    QCOMPARE(name(), QString(20, QChar(0x30AB)));
    // The labels show the stored recipe: its number, and today as its last update.
    QCOMPARE(page(), QStringLiteral("1/1"));
    // Storing sets the last-update date to today.
    QCOMPARE(child<QLabel>(objname::editor::Updated)->text(),
             MainWindow::displayLocale(QLocale::system()).toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TestMainWindow::storeAsksBeforeUnkeptCharacters_data()
{
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedIngredients");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("asked");  // the characters the question names
    QTest::addColumn<QString>("storedName"); // empty: nothing was stored
    QTest::addColumn<QString>("storedIngredients");
    // Each named character is written as field: character（code point）, and the fields are listed
    // in field order.
    const QStringList both{QStringLiteral("料理名: 𠮷（U+20BB7）"), QStringLiteral("材料・分量: 🍚（U+1F35A）")};
    // ♥ and ½ are converted without a question: ♥ vanishes and ½ becomes " 1/2", as the stored
    // texts show.
    QTest::newRow("converted without a question")
        << QStringLiteral("牛丼♥") << QStringLiteral("♥ご飯 1½ 杯") << int(platform::AnswerYes) << QStringList()
        << QStringLiteral("牛丼") << QStringLiteral("ご飯 1 1/2 杯");
    // 𠮷 and 🍚 have no CP932 form. Answering Yes stores each as ?, while ♥ and ½ are still
    // converted.
    QTest::newRow("stored as ?") << QStringLiteral("𠮷野家の牛丼♥") << QStringLiteral("ご飯🍚 1½ 杯")
                                 << int(platform::AnswerYes) << both << QStringLiteral("?野家の牛丼")
                                 << QStringLiteral("ご飯? 1 1/2 杯");
    // Answering No stores nothing and leaves the typed text on screen.
    QTest::newRow("back to edit") << QStringLiteral("𠮷野家の牛丼♥") << QStringLiteral("ご飯🍚 1½ 杯")
                                  << int(platform::AnswerNo) << both << QString() << QString();
}

void TestMainWindow::storeAsksBeforeUnkeptCharacters()
{
    QFETCH(QString, typedName);
    QFETCH(QString, typedIngredients);
    QFETCH(int, answer);
    QFETCH(QStringList, asked);
    QFETCH(QString, storedName);
    QFETCH(QString, storedIngredients);
    const QString path = fixture(1);
    open(path);
    const QByteArray before = fileBytes(path);
    auto* ingredients = child<QPlainTextEdit>(objname::editor::Ingredients);
    child<QLineEdit>(objname::editor::DishName)->setText(typedName);
    ingredients->setPlainText(typedIngredients);
    // messages_ answers every question with this value.
    messages_->defaultAnswer = answer;
    click(objname::editor::StoreButton);
    // Exactly one question when some characters cannot be kept, none otherwise; no other message
    // is shown.
    QCOMPARE(messages_->texts(), asked.isEmpty() ? QStringList() : QStringList{msg::unkeptQuestion(asked)});
    if (!asked.isEmpty())
        QCOMPARE(messages_->shown[0].style, platform::YesNo | platform::Question);
    // Stored or not, the page stays on recipe 1 of 1.
    QCOMPARE(page(), QStringLiteral("1/1"));
    // An empty storedName marks the row answered No.
    if (storedName.isEmpty()) {
        // Nothing written; the edit stays on screen as typed, still to be stored.
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(name(), typedName);
        QCOMPARE(ingredients->toPlainText(), typedIngredients);
        QVERIFY(window_->session().Modified());
        return;
    }
    // The boxes show what the file now holds.
    QCOMPARE(name(), storedName);
    QCOMPARE(ingredients->toPlainText(), storedIngredients);
    QVERIFY(!window_->session().Modified());
    const QByteArray slot = slotBytes(path, 2);
    // Recipe 1 lives in slot 2, with its name first.
    QVERIFY(slot.startsWith(zelmora::cp932::encode(storedName)));
    // IngredientsOffset is the field's byte offset within the slot.
    QVERIFY(slot.mid(zelmora::field::IngredientsOffset).startsWith(zelmora::cp932::encode(storedIngredients)));
}

void TestMainWindow::exitGoesBackToUnkeptCharacters()
{
    const QString path = fixture(1);
    open(path);
    const QByteArray before = fileBytes(path);
    // 𠮷 cannot be stored in CP932, so leaving leads to the unkept-characters question.
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("𠮷野家"));
    // Save on leaving, then go back to edit: the editor stays, the file as it was.
    messages_->answers = {platform::AnswerYes, platform::AnswerNo};
    // The No answer returns to the editor, so the close does not happen.
    window_->close();
    // texts() keeps every message of the test, so the count grows: 2 here and 4 after the second
    // close.
    QCOMPARE(messages_->texts().size(), 2);
    QCOMPARE(messages_->texts().at(1), msg::unkeptQuestion({QStringLiteral("料理名: 𠮷（U+20BB7）")}));
    QVERIFY(window_->isVisible());
    // The file stays open, so the edit can still be stored.
    QVERIFY(window_->session().store().isOpen());
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(name(), QStringLiteral("𠮷野家"));
    // Leaving again asks again; storing as "?" now ends the editor.
    messages_->answers = {platform::AnswerYes, platform::AnswerYes};
    window_->close();
    QCOMPARE(messages_->texts().size(), 4);
    QVERIFY(!window_->isVisible());
    // The slot begins with ? in place of the unkept character.
    QVERIFY(slotBytes(path, 2).startsWith("?\x96\xEC\x89\xC6"));
}

void TestMainWindow::writeFailureKeepsEdit()
{
    const QString path = fixture(2);
    // The folder and the file are opened up to every user before the editor opens the file under
    // an unprivileged account.
    shareWithEveryone(dir_->path());
    shareWithEveryone(path);
    const QByteArray before = fileBytes(path);
    QVERIFY(asUnprivileged([&] { open(path); }));
    QCOMPARE(page(), QStringLiteral("1/2"));
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("変更"));
    // Next first tries to store the edited recipe, and that write fails.
    click(objname::editor::NextButton);
    QCOMPARE(messages_->texts(), QStringList{msg::WriteFailed});
    QCOMPARE(messages_->shown[0].style, 48);
    // Still on the edited recipe, edit intact.
    QCOMPARE(page(), QStringLiteral("1/2"));
    QCOMPARE(name(), QStringLiteral("変更"));
    // The edit still counts as unstored, so a later store or move tries again.
    QVERIFY(window_->session().Modified());
    QCOMPARE(fileBytes(path), before);
}

void TestMainWindow::cancelledOpenChangesNothing()
{
    const QString path = fixture(3);
    open(path);
    click(objname::editor::NextButton);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("編集中"));
    // nullopt makes dialogs_ answer the Open dialog as if it were cancelled.
    dialogs_->replies << std::nullopt;
    // A cancelled Open leaves the file, the recipe, the edit and the path panel as they were.
    trigger(objname::editor::Open);
    QCOMPARE(page(), QStringLiteral("2/3"));
    QCOMPARE(name(), QStringLiteral("編集中"));
    QVERIFY(window_->session().Modified());
    QCOMPARE(child<QLabel>(objname::editor::PathPanel)->text(), path);
    // The file is still open: the edit can be stored.
    click(objname::editor::StoreButton);
    // Slot 3 holds recipe 2, and decodeDishName reads its 40-byte name field.
    QCOMPARE(zelmora::trimTrailingSpaces(zelmora::decodeDishName(slotBytes(path, 3).constData(), 40)),
             QStringLiteral("編集中"));
}

void TestMainWindow::openSwitchDropsEditAndCountsHeader()
{
    const QString first = fixture(3);
    // writeRecipeFile returns the path it wrote, here a second file with two recipes.
    const QString second = writeRecipeFile(dir_->filePath(QStringLiteral("other.zlr")), 2);
    open(first);
    trigger(objname::editor::NewData);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("追加"));
    click(objname::editor::StoreButton); // appended: 4 recipes
    // An edit left unstored on recipe 4.
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("捨てる編集"));
    // Opening another file drops the unstored edit without asking.
    open(second);
    QCOMPARE(page(), QStringLiteral("1/2"));
    QCOMPARE(name(), QStringLiteral("料理1"));
    QCOMPARE(headerCount(first), 4); // the old file's count was written when it was closed
    // The dropped edit reached no byte of the old file.
    QVERIFY(!fileBytes(first).contains(zelmora::cp932::encode(QStringLiteral("捨てる編集"))));
    QCOMPARE(messages_->shown.size(), 0);
}

void TestMainWindow::failedOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "folder" << QStringLiteral("フォルダーはレシピファイルとして開けません。");
    QTest::newRow("in use") << "locked" << msg::InUse;
    // %1 survives in the journal path because multi-argument QString::arg substitutes in one pass
    // without rescanning inserted text; failedOpen fills in the folder later.
    const QString journal = QStringLiteral("%1/.planted.zlr-journal");
    QTest::newRow("a link at the journal's name")
        << "planted" << msg::Foreign.arg(journal, QStringLiteral("このファイルを開きませんでした"));
}

void TestMainWindow::failedOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // A file is opened first, so the checks below show that a failed open leaves no file open at
    // all.
    open(fixture(3));
    zelmora::RecipeFile other;
    // The folder row tries to open the test folder itself.
    QString target = dir_->path();
    if (kind == QLatin1String("locked")) {
        target = writeRecipeFile(dir_->filePath(QStringLiteral("busy.zlr")), 1);
        // other keeps busy.zlr open while the editor tries to open it.
        QVERIFY(other.open(target));
    } else if (kind == QLatin1String("planted")) {
        target = writeRecipeFile(dir_->filePath(QStringLiteral("planted.zlr")), 1);
        // A symbolic link named like the file's journal, pointing at a path that does not exist.
        QVERIFY(QFile::link(dir_->filePath(QStringLiteral("elsewhere")),
                            dir_->filePath(QStringLiteral(".planted.zlr-journal"))));
        // Fills the %1 left in the journal path with the test folder.
        message = message.arg(dir_->path());
    }
    open(target);
    QCOMPARE(messages_->texts(), QStringList{message});
    QCOMPARE(messages_->shown[0].style, 48);
    QCOMPARE(window_->session().CurrentRecord(), 0);
    QVERIFY(!window_->session().store().isOpen());
    // Afterwards, commands behave as they do with no file open.
    click(objname::editor::NextButton);
    QCOMPARE(messages_->shown.last().text, msg::NoFile);
}

void TestMainWindow::openThroughRealDialog()
{
    // Drive Qt's real file dialog: type the name and accept.
    dialogs_.reset();
    const QString path = fixture(3);
    bool answered = false;
    // whenModal runs this callback once the dialog shows modally; the callback checks the dialog
    // and accepts the file.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        QCOMPARE(dialog->objectName(), QString::fromLatin1(objname::FileDialog));
        // Two name filters, matching the two description|pattern pairs in the filter string.
        QCOMPARE(dialog->nameFilters().size(), 2);
        dialog->selectFile(path);
        // accept is invoked by name as a slot, as the dialog's OK button would do.
        QMetaObject::invokeMethod(dialog, "accept");
        answered = true;
    });
    trigger(objname::editor::Open);
    // Fails if the dialog never appeared.
    QVERIFY(answered);
    QCOMPARE(page(), QStringLiteral("1/3"));
    QCOMPARE(window_->CommonDialog1()->fileName(), path);
}

void TestMainWindow::newDataAfterSwitchKeepsRecipeOne()
{
    // An edit left on screen after Close belongs to no recipe of the next file.
    open(fixture(3));
    // Close leaves no record current, yet the controls still take typing.
    trigger(objname::editor::CloseFile);
    QCOMPARE(window_->session().CurrentRecord(), 0);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("閉じた後の編集"));
    const QString other = writeRecipeFile(dir_->filePath(QStringLiteral("other.zlr")), 5);
    const QByteArray before = slotBytes(other, 2);
    // dialogs_ answers Save As with the five-recipe file.
    dialogs_->replies << other;
    trigger(objname::editor::SaveAs);
    trigger(objname::editor::NewData);
    // NewData goes one past the count of the newly named file: 6 of 5.
    QCOMPARE(page(), QStringLiteral("6/5"));
    // Recipe 1 of the other file, in slot 2, must not receive the edit made after Close.
    QCOMPARE(slotBytes(other, 2), before);
    QVERIFY(messages_->shown.isEmpty());
}

void TestMainWindow::fullFileTakesNoNewRecipe_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("new data") << objname::editor::NewData;
    QTest::newRow("new") << objname::editor::NewFile;
}

void TestMainWindow::fullFileTakesNoNewRecipe()
{
    QFETCH(QString, command);
    const QString path = dir_->filePath(QStringLiteral("full.zlr"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xFE\x7F", 2)); // 32766 recipes, all beyond the end of the file
    }
    open(path);
    // The header alone claims 32766 recipes, and page 1 opens even though its slot lies past the
    // end of the file.
    QCOMPARE(page(), QStringLiteral("1/32766"));
    if (command == QLatin1String(objname::editor::NewFile)) {
        // New asks for a path and then whether to close the open file, so both answers are queued
        // first.
        dialogs_->replies << path;
        messages_->answers << platform::AnswerOk; // close the open file
    }
    trigger(command.toLatin1().constData());
    // Either command stops with the full-file message.
    QCOMPARE(messages_->shown.last().text, msg::Full);
    QCOMPARE(messages_->shown.last().style, 48);
    QVERIFY(window_->session().CurrentRecord() <= zelmora::MAX_RECORDS);
    // No recipe was added: the count stays at MAX_RECORDS, the file's own count.
    QCOMPARE(window_->session().store().RecordCount(), zelmora::MAX_RECORDS);
}

void TestMainWindow::clockTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // Japanese uses a four-digit year, slashes, and an hour without a leading zero.
    QTest::newRow("Japanese") << "ja_JP"
                              << "2026/12/13"
                              << "9:05";
    QTest::newRow("US English") << "en_US"
                                << "12/13/26"
                                << "9:05";
    // German pads the hour to two digits.
    QTest::newRow("German") << "de_DE"
                            << "13.12.26"
                            << "09:05";
    // No locale chosen (LANG=C.UTF-8): the program's language writes the dates.
    QTest::newRow("C") << "C"
                       << "2026/12/13"
                       << "9:05";
}

void TestMainWindow::clockTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    // The 30 seconds are never shown.
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 5, 30));
    // displayLocale maps the requested locale to the one used for display; for C the expected
    // strings are the Japanese forms.
    const QLocale l = MainWindow::displayLocale(QLocale(locale));
    QCOMPARE(MainWindow::clockTimeText(at, l), time);
    QCOMPARE(MainWindow::clockDateText(at, l), date);
}

// QTEST_MAIN creates a QApplication, which the window's widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
