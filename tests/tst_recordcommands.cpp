// The record commands: new data, delete, jump, search and picks from the record list.
#include "editor/mainwindow.h"
#include "editor/messages.h"
#include "editor/recordcommands.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "store/cp932.h"
#include "store/recipe_file.h"
#include "tests/editorfixture.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

// Drives the recipe editor's record commands end to end through a MainWindow set up by
// EditorFixture. Each test opens a fixture file with a given recipe count, moves to a record,
// often types an edit that is not stored, then triggers New data, Delete, Jump, Search or a pick
// from the record list. The checks read back the page label, the dish name, the store's record
// count, the Modified flag, the shown messages and the raw file bytes. Modal questions are
// answered in advance with whenModal, which must be armed before the trigger that opens the
// dialog, and answered_ records that the handler ran. init and cleanup bracket every test, and
// cleanup fails any test that leaves a modal dialog or an override cursor behind.
class TestRecordCommands : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { zelmora::ignoreFileSizeSignal(); }
    void init();
    void cleanup();

    void newData_data();
    void newData();
    void deleteRecipe_data();
    void deleteRecipe();
    void deleteNewRecipeAsksNothing();
    void cancelledDeleteKeepsEdit();
    void failedDeleteKeepsRecipe();
    void noConverterNoFile();
    void dyingDiskClosesFile_data();
    void dyingDiskClosesFile();
    void jump_data();
    void jump();
    void noFileRefusals_data();
    void noFileRefusals();
    void searchListsAndAppends();
    void searchEmptyFile();
    void pickFromList_data();
    void pickFromList();
    void jumpFromList_data();
    void jumpFromList();

private:
    void setName(const QString& text) { child<QLineEdit>(objname::editor::DishName)->setText(text); }
    // Returns null when no record list window exists, which the refusal and empty-file tests use
    // to prove that none was opened.
    QWidget* recordList() const { return window_->findChild<QWidget*>(objname::RecordList); }
    // Answers the next modal dialog named dialog: clicks button, or the close box for "close".
    void answerDialog(const QString& dialog, const QString& button, const QString& pasted = {});

    // Its address is passed to whenModal, and the tests read it afterwards to confirm the expected
    // dialog really appeared and was answered.
    bool answered_ = false;
};

void TestRecordCommands::init()
{
    setUpEditor();
    // Reset for every test so that a handler from a previous test cannot make a later
    // QVERIFY(answered_) pass.
    answered_ = false;
}

void TestRecordCommands::cleanup()
{
    tearDownEditor();
    // A dialog that no handler answered is still open here, so an unexpected question fails the
    // test that caused it.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestRecordCommands::answerDialog(const QString& dialog, const QString& button, const QString& pasted)
{
    // Cleared before arming so the flag reflects only this dialog.
    answered_ = false;
    whenModal(
        dialog,
        [button, pasted](QWidget* modal) {
            // The number is written straight into the line edit rather than typed, so text such as
            // "2.5" or "1e999" reaches the dialog unchanged.
            if (!pasted.isEmpty())
                modal->findChild<QLineEdit*>(objname::goToDialog::Number)->setText(pasted);
            // "close" is not an object name; it stands for dismissing the dialog with its close
            // box, which the tests expect to behave like Cancel.
            if (button == QLatin1String("close"))
                modal->close();
            else
                QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
        },
        &answered_);
}

void TestRecordCommands::newData_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown"); // 0: the file's first GetRecord leaves whatever it gives
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("expectedPage");
    QTest::addColumn<int>("expectedCount");
    // With 5 recipes the new blank recipe is numbered one past the end, so the page reads 6/5
    // while the count stays 5 until something is stored.
    QTest::newRow("edited 3 of 5 is stored") << 5 << 3 << true << "6/5" << 5;
    QTest::newRow("unedited writes nothing") << 5 << 3 << false << "6/5" << 5;
    QTest::newRow("empty file") << 0 << 0 << false << "1/0" << 0;
    // On an empty file a typed name is stored as recipe 1 before the new blank page, giving 2/1.
    QTest::newRow("name typed on 0/0 becomes recipe 1") << 0 << 0 << true << "2/1" << 1;
}

void TestRecordCommands::newData()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    QFETCH(bool, edit);
    QFETCH(QString, expectedPage);
    QFETCH(int, expectedCount);
    const QString path = fixture(count);
    open(path);
    // A shown value of 0 skips the explicit GetRecord, which matters only for the empty-file rows.
    if (shown)
        window_->session().GetRecord(shown);
    // Taken after moving to the record, so the unedited rows can prove that New data wrote nothing
    // at all.
    const QByteArray before = fileBytes(path);
    if (edit)
        setName(QStringLiteral("新しい名前"));
    trigger(objname::editor::NewData);
    QVERIFY(messages_->shown.isEmpty());
    QCOMPARE(page(), expectedPage);
    QCOMPARE(window_->session().store().RecordCount(), expectedCount);
    QVERIFY(name().isEmpty());
    QVERIFY(!window_->session().Modified());
    // The creation date of the new blank recipe is today's date in the window's display locale,
    // short format.
    QCOMPARE(child<QLabel>(objname::editor::Created)->text(),
             MainWindow::displayLocale(QLocale::system()).toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(window_->focusWidget(), child<QLineEdit>(objname::editor::DishName));
    if (edit) {
        // Slot numbering is shifted by one because the header occupies the first slot, so recipe 3
        // is read from slot 4 and recipe 1 from slot 2.
        const int stored = shown ? shown : 1;
        QCOMPARE(zelmora::trimTrailingSpaces(zelmora::decodeDishName(slotBytes(path, stored + 1).constData(), 40)),
                 QStringLiteral("新しい名前"));
    } else {
        QCOMPARE(fileBytes(path), before);
    }
    // Twice without an edit: the blank recipe is dropped and the number stays.
    trigger(objname::editor::NewData);
    QCOMPARE(page(), expectedPage);
}

void TestRecordCommands::deleteRecipe_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("expectedPage");
    QTest::addColumn<QString>("expectedName");
    // Deleting recipe 2 of 3 moves recipe 3 down into position 2, so the page becomes 2/2 and
    // shows that recipe's name.
    QTest::newRow("middle") << 3 << 2 << "2/2" << QStringLiteral("料理3");
    QTest::newRow("first") << 3 << 1 << "1/2" << QStringLiteral("料理2");
    // Deleting the last recipe shows the new last one, which is recipe 2 of the remaining 2.
    QTest::newRow("last") << 3 << 3 << "2/2" << QStringLiteral("料理2");
    // Deleting the only recipe leaves the blank 0/0 screen with an empty name.
    QTest::newRow("only") << 1 << 1 << "0/0" << QString();
}

void TestRecordCommands::deleteRecipe()
{
    QFETCH(int, count);
    QFETCH(int, target);
    QFETCH(QString, expectedPage);
    QFETCH(QString, expectedName);
    const QString path = fixture(count);
    open(path);
    window_->session().GetRecord(target);
    const QByteArray before = fileBytes(path);
    // An edit on screen is not stored first; the question shows the edited, untrimmed name.
    setName(QStringLiteral("編集した名前  "));
    QString asked;
    // The handler is written inline here instead of using answerDialog because it also has to
    // capture the label text before it clicks.
    answered_ = false;
    whenModal(
        objname::DeleteDialog,
        [&asked](QWidget* modal) {
            asked = modal->findChild<QLabel*>(objname::deleteDialog::Address)->text();
            QTest::mouseClick(modal->findChild<QPushButton*>(objname::deleteDialog::DeleteButton), Qt::LeftButton);
        },
        &answered_);
    trigger(objname::editor::Delete);
    QVERIFY(answered_);
    QCOMPARE(asked, QStringLiteral("編集した名前  "));
    QCOMPARE(page(), expectedPage);
    QCOMPARE(name(), expectedName);
    QCOMPARE(window_->session().store().RecordCount(), count - 1);
    QVERIFY(!window_->session().Modified());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The later slots moved down byte for byte; earlier ones and the header are untouched.
    const QByteArray after = fileBytes(path);
    QCOMPARE(after.size(), before.size());
    const qsizetype slot = zelmora::RECORD_LENGTH;
    // For target 1 this compares only the header slot; for target 2 it compares the header and
    // recipe 1.
    QCOMPARE(after.left(slot * target), before.left(slot * target));
    // Example with count 3 and target 2: the after-image bytes from 2 slots up to 3 slots must
    // equal the before-image bytes from 3 slots to the end.
    QCOMPARE(after.mid(slot * target, slot * (count - target)), before.mid(slot * (target + 1)));
    QVERIFY(messages_->shown.isEmpty());

    // Only the single-recipe row reaches the empty screen, where New data starts at 1/0.
    if (count == 1) {
        // From the blank "0/0" screen New data starts recipe 1.
        trigger(objname::editor::NewData);
        QCOMPARE(page(), QStringLiteral("1/0"));
    }
}

void TestRecordCommands::deleteNewRecipeAsksNothing()
{
    // Run once with recipes and once on an empty file; each pass opens a fresh fixture.
    for (const int count : {3, 0}) {
        const QString path = fixture(count);
        open(path);
        trigger(objname::editor::NewData);
        setName(QStringLiteral("まだ保存していない"));
        const QByteArray before = fileBytes(path);
        trigger(objname::editor::Delete); // no dialog is answered: a question would fail the test at cleanup
        // With 3 recipes, New data showed 4/3; deleting that unstored recipe simply returns to the
        // last stored one, 3/3.
        QCOMPARE(page(), count ? QStringLiteral("3/3") : QStringLiteral("0/0"));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(window_->session().store().RecordCount(), count);
        QVERIFY(!window_->session().Modified());
    }
    QVERIFY(!QApplication::activeModalWidget());
}

void TestRecordCommands::cancelledDeleteKeepsEdit()
{
    // The Cancel button and the close box must both leave the edit on screen and keep it marked as
    // modified.
    for (const QString& button : {QString::fromLatin1(objname::deleteDialog::CancelButton), QStringLiteral("close")}) {
        const QString path = fixture(3);
        open(path);
        window_->session().GetRecord(2);
        setName(QStringLiteral("途中"));
        const QByteArray before = fileBytes(path);
        answerDialog(objname::DeleteDialog, button);
        trigger(objname::editor::Delete);
        QVERIFY(answered_);
        QCOMPARE(page(), QStringLiteral("2/3"));
        QCOMPARE(name(), QStringLiteral("途中"));
        QVERIFY(window_->session().Modified());
        QCOMPARE(fileBytes(path), before);
    }
}

void TestRecordCommands::failedDeleteKeepsRecipe()
{
    const QString path = fixture(3);
    // Both the directory and the file are shared before the open under asUnprivileged; the test
    // then expects the delete's write to fail with WriteFailed.
    shareWithEveryone(dir_->path());
    shareWithEveryone(path);
    const QByteArray before = fileBytes(path);
    QVERIFY(asUnprivileged([&] { open(path); }));
    window_->session().GetRecord(2);
    setName(QStringLiteral("編集"));
    answerDialog(objname::DeleteDialog, objname::deleteDialog::DeleteButton);
    trigger(objname::editor::Delete);
    QVERIFY(answered_);
    QCOMPARE(messages_->texts(), QStringList{msg::WriteFailed});
    QCOMPARE(messages_->shown[0].style, 48);
    QCOMPARE(page(), QStringLiteral("2/3"));
    QCOMPARE(name(), QStringLiteral("編集"));
    // The failed delete keeps the count, the page and the edited name, and the file bytes stay
    // identical.
    QCOMPARE(window_->session().store().RecordCount(), 3);
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestRecordCommands::noConverterNoFile()
{
    // Without the CP932 converter every text would show as U+FFFD and be stored back as "?".
    const QString path = fixture(2);
    const QByteArray before = fileBytes(path);
    // The converter is simulated as missing only for the open, so the later refusal comes from the
    // file never being opened, not from the converter.
    zelmora::cp932::simulateMissingConverter(true);
    open(path);
    zelmora::cp932::simulateMissingConverter(false);
    QCOMPARE(messages_->texts(), QStringList{msg::NoConverter});
    QVERIFY(!window_->session().store().isOpen());
    click(objname::editor::StoreButton);
    // Storing with no open file is refused with NoFile and leaves the bytes on disk as they were.
    QCOMPARE(messages_->texts().last(), msg::NoFile);
    QCOMPARE(fileBytes(path), before);
}

void TestRecordCommands::dyingDiskClosesFile_data()
{
    QTest::addColumn<bool>("deleting");
    // Pressing the Next button with an edit on screen is the store path; the other row deletes.
    QTest::newRow("store with >>") << false;
    QTest::newRow("delete") << true;
}

void TestRecordCommands::dyingDiskClosesFile()
{
    // A disk that fails and cannot even take the old bytes back: the file is closed against
    // further writes with a message, and nothing on screen is stored anywhere after that.
    QFETCH(bool, deleting);
    const QString path = fixture(3);
    open(path);
    window_->session().GetRecord(2);
    setName(QStringLiteral("前の編集"));
    // The first store succeeds, so a journal exists before the failing disk is installed.
    click(objname::editor::StoreButton); // stored: the journal beside the file is in place
    setName(QStringLiteral("編集"));
    {
        // Changes 1 and 2 put the change into the journal and flush it; the disk fails from
        // the write into the file itself on, so the old bytes cannot go back either.
        FailingDisk disk(3, true);
        // The FailingDisk exists only inside this block, so later writes in the test run against
        // the normal disk.
        if (deleting) {
            answerDialog(objname::DeleteDialog, objname::deleteDialog::DeleteButton);
            trigger(objname::editor::Delete);
        } else {
            click(objname::editor::NextButton);
        }
    }
    QCOMPARE(messages_->texts(), QStringList{msg::Closed});
    QCOMPARE(messages_->shown[0].style, 48);
    QVERIFY(!window_->session().store().isOpen());
    QCOMPARE(name(), QStringLiteral("編集")); // the edit stays on screen
    // Snapshot of the file as the close left it, so the next store can be shown to write nothing.
    const QByteArray closed = fileBytes(path);
    click(objname::editor::StoreButton);
    QCOMPARE(messages_->texts().last(), msg::NoFile);
    QCOMPARE(fileBytes(path), closed);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestRecordCommands::jump_data()
{
    QTest::addColumn<QString>("entered"); // set as if pasted, so fractions get through
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expectedPage");
    // Numbers outside 1 to 12 are clamped into that range: 0 goes to the first recipe, and 99 and
    // 70000 go to the last.
    QTest::newRow("0 shows the first") << "0" << objname::goToDialog::OkButton << "1/12";
    QTest::newRow("99 shows the last") << "99" << objname::goToDialog::OkButton << "12/12";
    QTest::newRow("70000 saturates") << "70000" << objname::goToDialog::OkButton << "12/12";
    QTest::newRow("-70000 saturates") << "-70000" << objname::goToDialog::OkButton << "1/12";
    // Halves round to the even neighbour, so 2.5 goes to 2 and 3.5 goes to 4, while 4.51 rounds up
    // to 5.
    QTest::newRow("2.5 to even") << "2.5" << objname::goToDialog::OkButton << "2/12";
    QTest::newRow("3.5 to even") << "3.5" << objname::goToDialog::OkButton << "4/12";
    QTest::newRow("4.51 up") << "4.51" << objname::goToDialog::OkButton << "5/12";
    QTest::newRow("beyond double range") << "1e999" << objname::goToDialog::OkButton << "12/12";
    QTest::newRow("below double range") << "-1e999" << objname::goToDialog::OkButton << "1/12";
    // An empty entry, Cancel and the close box all leave recipe 7 on screen.
    QTest::newRow("empty entry") << "" << objname::goToDialog::OkButton << "7/12";
    QTest::newRow("cancel") << "5" << objname::goToDialog::CancelButton << "7/12";
    QTest::newRow("close box") << "5"
                               << "close"
                               << "7/12";
}

void TestRecordCommands::jump()
{
    QFETCH(QString, entered);
    QFETCH(QString, button);
    QFETCH(QString, expectedPage);
    const QString path = fixture(12);
    open(path);
    window_->session().GetRecord(7);
    setName(QStringLiteral("未保存の編集"));
    const QByteArray before = fileBytes(path);
    answerDialog(objname::GoToDialog, button, entered);
    trigger(objname::editor::Jump);
    QVERIFY(answered_);
    QCOMPARE(page(), expectedPage);
    // A jump drops the edit unstored; no jump keeps it.
    const bool jumped = expectedPage != QLatin1String("7/12");
    QCOMPARE(window_->session().Modified(), !jumped);
    QCOMPARE(name() == QStringLiteral("未保存の編集"), !jumped);
    // Neither case writes: a jump discards the edit without storing it.
    QCOMPARE(fileBytes(path), before);
    QVERIFY(messages_->shown.isEmpty());
}

void TestRecordCommands::noFileRefusals_data()
{
    QTest::addColumn<bool>("opened"); // a file was opened, then closed
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    // Each command is checked both before any file was opened and after an open file was closed.
    for (const bool opened : {false, true}) {
        const char* when = opened ? "after close" : "before open";
        QTest::addRow("jump %s", when) << opened << objname::editor::Jump << msg::NoFile << 48;
        // Before any file, there are no recipes: Search's own message, without an icon.
        QTest::addRow("search %s", when) << opened << objname::editor::Search
                                         << (opened ? msg::NoFile : msg::NoFileShort) << (opened ? 48 : 0);
        QTest::addRow("new data %s", when) << opened << objname::editor::NewData << msg::NoFile << 48;
        // "pick" is not an action name; the test runs it by setting SelectedRecord and calling
        // ShowSelectedRecord directly, since no list can exist without a file.
        QTest::addRow("pick %s", when) << opened << "pick" << msg::NoFile << 48;
    }
}

void TestRecordCommands::noFileRefusals()
{
    QFETCH(bool, opened);
    QFETCH(QString, command);
    QFETCH(QString, message);
    QFETCH(int, style);
    QString path;
    QByteArray before;
    if (opened) {
        path = fixture(3);
        open(path);
        window_->session().GetRecord(2);
        // The file is closed under the open window, so the commands meet a session that has a
        // record on screen but no file.
        window_->session().store().CloseRecipeFile();
        before = fileBytes(path);
    }
    const QString pageBefore = page();
    if (command == QLatin1String("pick")) {
        window_->session().SelectedRecord = 1;
        window_->records().ShowSelectedRecord();
    } else {
        // The command string is the action's object name, converted back to the char pointer that
        // trigger takes.
        trigger(command.toLatin1().constData()); // no dialog is answered: it must not open
    }
    QCOMPARE(messages_->texts(), QStringList{message});
    // Search before any file shows style 0; every other row shows style 48.
    QCOMPARE(messages_->shown[0].style, style);
    QCOMPARE(messages_->shown[0].title, msg::Title);
    QCOMPARE(page(), pageBefore);
    // No refusal may open the record list window.
    QVERIFY(!recordList());
    if (opened)
        QCOMPARE(fileBytes(path), before);
}

void TestRecordCommands::searchListsAndAppends()
{
    open(fixture(3));
    trigger(objname::editor::Search);
    // The QPointer lets the test see whether the same window is reused and, in the pick tests,
    // when it has been destroyed.
    QPointer<QWidget> list = recordList();
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QVERIFY(!list->isModal());
    auto* list1 = list->findChild<QListView*>(objname::recordList::Lines);
    QCOMPARE(list1->model()->rowCount(), 3);
    // Number, colon and the name with the spaces that fill its 40-byte field.
    const QString first = QStringLiteral("1:料理1") + QString(35, QLatin1Char(' '));
    QCOMPARE(list1->model()->index(0, 0).data().toString(), first);
    QVERIFY(list1->model()->index(2, 0).data().toString().startsWith(QStringLiteral("3:料理3 ")));
    // An edit not yet stored does not show; a second Search appends the same lines.
    setName(QStringLiteral("未保存"));
    trigger(objname::editor::Search);
    // A second Search reuses the open list window instead of opening another one.
    QCOMPARE(recordList(), list.data());
    QCOMPARE(list1->model()->rowCount(), 6);
    QCOMPARE(list1->model()->index(3, 0).data().toString(), first);
    QVERIFY(messages_->shown.isEmpty());
}

void TestRecordCommands::searchEmptyFile()
{
    open(fixture(0));
    trigger(objname::editor::Search);
    // An open file with no recipes is refused with the short message, style 0, and no list.
    QCOMPARE(messages_->texts(), QStringList{msg::NoFileShort});
    QCOMPARE(messages_->shown[0].style, 0);
    QVERIFY(!recordList());
}

void TestRecordCommands::pickFromList_data()
{
    QTest::addColumn<int>("searches");
    QTest::addColumn<int>("deleteFirst"); // recipe deleted while the list is open, 0 for none
    QTest::addColumn<int>("line");        // 0-based; -1 double-clicks with nothing selected
    QTest::addColumn<QString>("expectedPage");
    QTest::newRow("third line") << 1 << 0 << 2 << "3/3";
    // A double-click with nothing selected leaves SelectedRecord at 0, and the first recipe is
    // shown.
    QTest::newRow("no line selected") << 1 << 0 << -1 << "1/3";
    // After two Searches the lines read 1,2,3,1,2,3; the fifth line gives SelectedRecord 5 from
    // its position, not the 2 in its text, and it is clamped to 3/3.
    QTest::newRow("fifth of six lines") << 2 << 0 << 4 << "3/3";
    QTest::newRow("last line after a deletion") << 1 << 1 << 2 << "2/2";
}

void TestRecordCommands::pickFromList()
{
    QFETCH(int, searches);
    QFETCH(int, deleteFirst);
    QFETCH(int, line);
    QFETCH(QString, expectedPage);
    const QString path = fixture(3);
    open(path);
    for (int i = 0; i < searches; ++i)
        trigger(objname::editor::Search);
    if (deleteFirst) {
        window_->session().GetRecord(deleteFirst);
        answerDialog(objname::DeleteDialog, objname::deleteDialog::DeleteButton);
        trigger(objname::editor::Delete);
        QVERIFY(answered_);
    }
    // Moving to recipe 2 with an edit shows that the pick discards the edit unstored.
    window_->session().GetRecord(2);
    setName(QStringLiteral("捨てられる編集"));
    const QByteArray before = fileBytes(path);
    QPointer<QWidget> list = recordList();
    auto* list1 = list->findChild<QListView*>(objname::recordList::Lines);
    QWidget* viewport = list1->viewport();
    if (line >= 0) {
        const QPoint at = list1->visualRect(list1->model()->index(line, 0)).center();
        // The single click selects the line first, so the double-click acts on that selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    } else {
        // A point near the bottom-left of the viewport, below the three or six lines, so no row is
        // hit.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 5));
    }
    // SelectedRecord is the 0-based row plus one, which makes the no-selection row 0.
    QCOMPARE(window_->session().SelectedRecord, std::optional<qint32>(line + 1));
    QCOMPARE(page(), expectedPage);
    QVERIFY(!window_->session().Modified());
    QCOMPARE(fileBytes(path), before);
    // QTRY_VERIFY is used because the list may be destroyed after the event that closed it, not
    // immediately.
    QTRY_VERIFY(!list);

    // A pick beyond the 16-bit range (many repeated Searches) shows the last recipe.
    window_->session().SelectedRecord = 40000;
    window_->records().ShowSelectedRecord();
    QCOMPARE(page(), QStringLiteral("%1/%1").arg(window_->session().store().RecordCount()));
}

void TestRecordCommands::jumpFromList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expectedPage");
    QTest::newRow("jump then cancel") << objname::goToDialog::CancelButton << "2/3";
    QTest::newRow("jump to 3") << objname::goToDialog::OkButton << "3/3";
}

void TestRecordCommands::jumpFromList()
{
    QFETCH(QString, button);
    QFETCH(QString, expectedPage);
    open(fixture(3));
    window_->session().GetRecord(2);
    trigger(objname::editor::Search);
    QPointer<QWidget> list = recordList();
    // The dialog is armed before the click because the list's Jump button opens the modal Go to
    // dialog.
    answerDialog(objname::GoToDialog, button, QStringLiteral("3"));
    QTest::mouseClick(list->findChild<QPushButton*>(objname::recordList::JumpButton), Qt::LeftButton);
    QVERIFY(answered_);
    QCOMPARE(page(), expectedPage);
    QTRY_VERIFY(!list); // closed whether or not a jump happened
}

QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
