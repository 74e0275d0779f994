// The delete and jump dialogs, their placement over the main window, and the record list.
#include "dialogs/deletedialog.h"
#include "dialogs/gotodialog.h"
#include "dialogs/placeovermain.h"
#include "dialogs/recordlistwindow.h"
#include "platform/objectnames.h"
#include "platform/twips.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace testsupport;

namespace
{

template <typename T> T* childOf(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// The widget Tab moves to from w.
QWidget* nextTabStop(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

void clickButton(QWidget* w, const char* name)
{
    QTest::mouseClick(childOf<QPushButton>(w, name), Qt::LeftButton);
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void deleteQuestion_data();
    void deleteQuestion();
    void deleteLayout();
    void jumpAnswer_data();
    void jumpAnswer();
    void jumpLayout();
    void recordListActions_data();
    void recordListActions();
    void recordListLayoutAndLines();

private:
    std::unique_ptr<QWidget> main_;
};

void TestDialogs::init()
{
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(40, 30, 800, 600);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void TestDialogs::cleanup()
{
    main_.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

void TestDialogs::placement_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    // In twips 9600 × 7200 at 0, 0 with a 3540 × 3312 dialog gives 3030, 744.
    auto tw = [](double x, double y) { return QPoint(qRound(x * 96 / 1440), qRound(y * 96 / 1440)); };
    QTest::newRow("example") << QRect(QPoint(0, 0), QSize(640, 480)) << QSize(236, 221) << tw(3030, 744);
    // 400.5 rounds up; the middle sits a third (200.33) not a half of the way down.
    QTest::newRow("odd sizes") << QRect(100, 50, 801, 601) << QSize(200, 100) << QPoint(401, 200);
    QTest::newRow("dialog larger than main") << QRect(0, 0, 300, 300) << QSize(400, 400) << QPoint(-50, -100);
    QTest::newRow("negative half") << QRect(-101, 0, 300, 300) << QSize(201, 100) << QPoint(-51, 50);
}

void TestDialogs::placement()
{
    QFETCH(QRect, outer);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QWidget mainWindow;
    mainWindow.setGeometry(outer);
    QWidget dialog;
    dialog.resize(size);
    PlaceOverMain(&dialog, &mainWindow);
    QCOMPARE(dialog.pos(), expected);
}

void TestDialogs::deleteQuestion_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("delete") << QStringLiteral("肉じゃが  ") << objname::deleteDialog::DeleteButton << true;
    QTest::newRow("empty name, delete") << QString() << objname::deleteDialog::DeleteButton << true;
    QTest::newRow("cancel") << QStringLiteral("肉じゃが") << objname::deleteDialog::CancelButton << false;
    QTest::newRow("close box") << QStringLiteral("肉じゃが") << "close" << false;
    QTest::newRow("markup shown as text")
        << QStringLiteral("<b>鍋</b>") << objname::deleteDialog::CancelButton << false;
}

void TestDialogs::deleteQuestion()
{
    QFETCH(QString, address);
    QFETCH(QString, button);
    QFETCH(bool, confirmed);
    bool done = false;
    whenModal(
        objname::DeleteDialog,
        [&](QWidget* dialog) {
            auto* lbl = childOf<QLabel>(dialog, objname::deleteDialog::Address);
            QCOMPARE(lbl->text(), address);
            QCOMPARE(lbl->textFormat(), Qt::PlainText);
            if (button == QLatin1String("close"))
                dialog->close();
            else
                clickButton(dialog, button.toLatin1().constData());
        },
        &done);
    bool answer = !confirmed;
    DeleteDialog::DeleteOK(address, answer, main_.get());
    QVERIFY(done);
    QCOMPARE(answer, confirmed);
    QVERIFY(!main_->findChild<DeleteDialog*>()); // destroyed before returning

    // Nothing carries over: a close box after an earlier "削除" still answers false.
    whenModal(
        objname::DeleteDialog, [](QWidget* dialog) { dialog->close(); }, &done);
    DeleteDialog::DeleteOK(address, answer, main_.get());
    QVERIFY(!answer);
}

void TestDialogs::deleteLayout()
{
    bool done = false;
    whenModal(
        objname::DeleteDialog,
        [&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Form2"));
            QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
            QCOMPARE(dialog->size(), platform::twipsRect(0, 0, 3540, 3312, dialog).size());
            // Centred across the main window, its middle a third of the way down.
            const QRect m = main_->frameGeometry();
            const QRect d = dialog->frameGeometry();
            QVERIFY(qAbs(d.x() - (m.x() + m.width() / 2.0 - d.width() / 2.0)) <= 0.5);
            QVERIFY(qAbs(d.y() - (m.y() + m.height() / 3.0 - d.height() / 2.0)) <= 0.5);
            QCOMPARE(childOf<QLabel>(dialog, objname::deleteDialog::Question)->text(),
                     QStringLiteral("このレコードを削除してもいいですか？"));
            auto* remove = childOf<QPushButton>(dialog, objname::deleteDialog::DeleteButton);
            auto* cancel = childOf<QPushButton>(dialog, objname::deleteDialog::CancelButton);
            QCOMPARE(remove->text(), QStringLiteral("削除"));
            QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
            QVERIFY(!remove->isDefault() && !remove->autoDefault() && !cancel->autoDefault());
            QCOMPARE(dialog->focusWidget(), remove);
            QCOMPARE(nextTabStop(remove), cancel);
            // No cancel or default button: Esc and Enter press nothing.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(dialog, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            remove->click();
        },
        &done);
    bool answer = false;
    DeleteDialog::DeleteOK(QStringLiteral("ハンバーグ"), answer, main_.get());
    QVERIFY(done);
    QVERIFY(answer);
}

void TestDialogs::jumpAnswer_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("typed"); // '\b' is Backspace, '\x02' Home, '\x7f' Delete
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("hasNumber");
    QTest::addColumn<double>("number");

    QTest::newRow("typed 1a2") << "1a2"
                               << "" << objname::goToDialog::OkButton << "12" << true << 12.0;
    QTest::newRow("typed space discarded") << " 3"
                                           << "" << objname::goToDialog::OkButton << "3" << true << 3.0;
    QTest::newRow("backspace works") << "12\b5"
                                     << "" << objname::goToDialog::OkButton << "15" << true << 15.0;
    QTest::newRow("delete works") << "12\x02\x7f"
                                  << "" << objname::goToDialog::OkButton << "2" << true << 2.0;
    QTest::newRow("typed 0") << "0"
                             << "" << objname::goToDialog::OkButton << "0" << true << 0.0;
    QTest::newRow("five digits") << "70000"
                                 << "" << objname::goToDialog::OkButton << "70000" << true << 70000.0;
    QTest::newRow("half-width kana discarded")
        << QStringLiteral("ｱ7") << "" << objname::goToDialog::OkButton << "7" << true << 7.0;
    QTest::newRow("full-width digits pass and count")
        << QStringLiteral("１２") << "" << objname::goToDialog::OkButton << QStringLiteral("１２") << true << 12.0;
    QTest::newRow("kana passes, no number")
        << QStringLiteral("あ1") << "" << objname::goToDialog::OkButton << QStringLiteral("あ1") << true << 0.0;
    QTest::newRow("empty box") << ""
                               << "" << objname::goToDialog::OkButton << "" << false << 0.0;
    QTest::newRow("pasted 12ab") << ""
                                 << "12ab" << objname::goToDialog::OkButton << "12ab" << true << 12.0;
    QTest::newRow("pasted ab") << ""
                               << "ab" << objname::goToDialog::OkButton << "ab" << true << 0.0;
    QTest::newRow("pasted blanks and sign") << ""
                                            << " - 2.5" << objname::goToDialog::OkButton << " - 2.5" << true << -2.5;
    QTest::newRow("pasted exponent") << ""
                                     << "3e2x" << objname::goToDialog::OkButton << "3e2x" << true << 300.0;
    QTest::newRow("beyond double range") << QString(320, QLatin1Char('9')) << "" << objname::goToDialog::OkButton
                                         << QString(320, QLatin1Char('9')) << true << inf;
    QTest::newRow("pasted huge exponent") << ""
                                          << "1e999" << objname::goToDialog::OkButton << "1e999" << true << inf;
    QTest::newRow("pasted huge negative") << ""
                                          << "-1e999" << objname::goToDialog::OkButton << "-1e999" << true << -inf;
    QTest::newRow("cancel") << "5"
                            << "" << objname::goToDialog::CancelButton << "5" << false << 0.0;
    QTest::newRow("close box") << "12"
                               << ""
                               << "close"
                               << "12" << false << 0.0;
}

void TestDialogs::jumpAnswer()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, button);
    QFETCH(QString, boxText);
    QFETCH(bool, hasNumber);
    QFETCH(double, number);
    bool done = false;
    whenModal(
        objname::GoToDialog,
        [&](QWidget* dialog) {
            auto* box = childOf<QLineEdit>(dialog, objname::goToDialog::Number);
            box->setFocus();
            for (const QChar c : typed) {
                if (c == u'\b') {
                    QTest::keyClick(box, Qt::Key_Backspace);
                } else if (c == u'\x02') {
                    QTest::keyClick(box, Qt::Key_Home);
                } else if (c == u'\x7f') {
                    // X11 gives the Delete key the DEL character as its text.
                    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
                    QApplication::sendEvent(box, &del);
                } else
                    typeText(box, QString(c));
            }
            if (!pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            }
            QCOMPARE(box->text(), boxText);
            if (button == QLatin1String("close"))
                dialog->close();
            else
                clickButton(dialog, button.toLatin1().constData());
        },
        &done);
    std::optional<double> answer = -1.0;
    GoToDialog::GetNumber(answer, main_.get());
    QVERIFY(done);
    QCOMPARE(answer.has_value(), hasNumber);
    if (hasNumber)
        QCOMPARE(*answer, number);
    QVERIFY(!main_->findChild<GoToDialog*>());
}

void TestDialogs::jumpLayout()
{
    bool done = false;
    whenModal(
        objname::GoToDialog,
        [&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("ジャンプ"));
            QCOMPARE(dialog->size(), platform::twipsRect(0, 0, 3756, 2028, dialog).size());
            QVERIFY(dialog->isModal());
            auto* ok = childOf<QPushButton>(dialog, objname::goToDialog::OkButton);
            auto* box = childOf<QLineEdit>(dialog, objname::goToDialog::Number);
            auto* cancel = childOf<QPushButton>(dialog, objname::goToDialog::CancelButton);
            QCOMPARE(ok->text(), QStringLiteral("ＯＫ"));
            QCOMPARE(childOf<QLabel>(dialog, objname::goToDialog::NumberLabel)->alignment() & Qt::AlignRight,
                     Qt::AlignRight);
            // Focus starts on "ＯＫ"; Tab reaches the box, then "キャンセル".
            QCOMPARE(dialog->focusWidget(), ok);
            QCOMPARE(nextTabStop(ok), box);
            QCOMPARE(nextTabStop(box), cancel);
            QVERIFY(!ok->autoDefault() && !cancel->autoDefault());
            typeText(box, QStringLiteral("4"));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            ok->click();
        },
        &done);
    std::optional<double> answer;
    GoToDialog::GetNumber(answer, main_.get());
    QVERIFY(done);
    QCOMPARE(answer, std::optional<double>(4.0));
}

void TestDialogs::recordListActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("picked"); // -1: no pick
    QTest::addColumn<bool>("jumped");
    QTest::newRow("double-click third line") << "third" << 3 << false;
    QTest::newRow("double-click, nothing selected") << "empty" << 0 << false;
    QTest::newRow("jump button") << objname::recordList::JumpButton << -1 << true;
    QTest::newRow("close button") << objname::recordList::CloseButton << -1 << false;
    QTest::newRow("close box") << "close" << -1 << false;
}

void TestDialogs::recordListActions()
{
    QFETCH(QString, action);
    QFETCH(int, picked);
    QFETCH(bool, jumped);
    int gotPick = -1;
    bool gotJump = false;
    QPointer<RecordListWindow> list = new RecordListWindow(
        main_.get(), [&](int n) { gotPick = n; }, [&] { gotJump = true; });
    list->addLines({"1:a", "2:b", "3:c", "4:d"});
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    auto* list1 = childOf<QListView>(list, objname::recordList::Lines);
    if (action == QLatin1String("third")) {
        const QPoint at = list1->visualRect(list1->model()->index(2, 0)).center();
        QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list1->viewport(), Qt::LeftButton, {}, at);
    } else if (action == QLatin1String("empty")) {
        QTest::mouseDClick(list1->viewport(), Qt::LeftButton, {}, QPoint(5, list1->viewport()->height() - 5));
    } else if (action == QLatin1String("close")) {
        list->close();
    } else {
        clickButton(list, action.toLatin1().constData());
    }
    QCOMPARE(gotPick, picked);
    QCOMPARE(gotJump, jumped);
    QTRY_VERIFY(!list); // every way out destroys the window
}

void TestDialogs::recordListLayoutAndLines()
{
    auto* list = new RecordListWindow(
        main_.get(), [](int) {}, [] {});
    QCOMPARE(list->windowTitle(), QStringLiteral("検索"));
    QVERIFY(list->testAttribute(Qt::WA_DeleteOnClose));
    // Centred on the screen, not at a fixed place.
    const QRect screen = main_->screen()->geometry();
    QCOMPARE(list->pos(), QPoint(screen.x() + (screen.width() - list->width()) / 2,
                                 screen.y() + (screen.height() - list->height()) / 2));
    QCOMPARE(list->size(), platform::twipsRect(0, 0, 7836, 5100, list).size());
    auto* list1 = childOf<QListView>(list, objname::recordList::Lines);
    auto* close = childOf<QPushButton>(list, objname::recordList::CloseButton);
    auto* jump = childOf<QPushButton>(list, objname::recordList::JumpButton);
    QCOMPARE(close->text(), QStringLiteral("閉じる"));
    QCOMPARE(jump->text(), QStringLiteral("ジャンプ"));
    QCOMPARE(childOf<QLabel>(list, objname::recordList::NumberHeading)->text(), QStringLiteral("レコード番号"));
    QCOMPARE(childOf<QLabel>(list, objname::recordList::NameHeading)->text(), QStringLiteral("料理名"));
    QCOMPARE(list1->accessibleName(), QStringLiteral("レコード番号 料理名"));
    QCOMPARE(nextTabStop(list1), close);
    QCOMPARE(nextTabStop(close), jump);
    // Lines are appended, unsorted, trailing spaces kept.
    list->addLines({"2:b  ", "1:a"});
    list->addLines({"1:x"});
    QCOMPARE(list1->model()->rowCount(), 3);
    QCOMPARE(list1->model()->index(0, 0).data().toString(), QStringLiteral("2:b  "));
    QCOMPARE(list1->model()->index(2, 0).data().toString(), QStringLiteral("1:x"));
    list->show();
    QVERIFY(QTest::qWaitForWindowActive(list));
    QCOMPARE(list->focusWidget(), list1);
    delete list;
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
