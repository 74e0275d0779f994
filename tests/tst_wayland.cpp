// The editor as a native Wayland client: run by wayland/run.sh under a headless compositor.
#include "dialogs/deletedialog.h"
#include "dialogs/titlewindow.h"
#include "platform/objectnames.h"
#include "tests/editorfixture.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using testsupport::EditorFixture;

class TestWayland : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void titleCoversScreen();
    void storesRecipe();
    void dialogOverMainIsTransient();
    void searchWindowIsTransient();
};

void TestWayland::titleCoversScreen()
{
    bool made = false;
    auto* title = new TitleWindow([&]() -> QWidget* {
        made = true;
        return nullptr;
    });
    title->show();
    QVERIFY(QTest::qWaitForWindowExposed(title));
    QTRY_COMPARE(title->size(), title->screen()->size());
    QVERIFY(title->windowState() & Qt::WindowFullScreen);
    QTRY_VERIFY_WITH_TIMEOUT(made, 10000);
}

void TestWayland::storesRecipe()
{
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const QString path = fixture(3);
    open(path);
    QCOMPARE(page(), QStringLiteral("1/3"));
    auto* dishName = child<QLineEdit>(objname::editor::DishName);
    dishName->clear();
    testsupport::typeText(dishName, QStringLiteral("ぶり大根"));
    testsupport::typeText(child<QPlainTextEdit>(objname::editor::Ingredients), QStringLiteral("ぶり 2切れ"));
    click(objname::editor::StoreButton);
    const QByteArray slot = testsupport::slotBytes(path, 2);
    QCOMPARE(zelmora::shownText(zelmora::decodeRecordTrimmed(slot.constData(), slot.size()).DishName),
             QStringLiteral("ぶり大根"));
}

void TestWayland::dialogOverMainIsTransient()
{
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    bool checked = false;
    QTimer::singleShot(0, qApp, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowHandle()->transientParent(), window_->windowHandle());
        checked = true;
        dialog->close();
    });
    bool confirmed = true;
    DeleteDialog::DeleteOK(QStringLiteral("ぶり大根"), confirmed, window_.get());
    QVERIFY(checked);
    QVERIFY(!confirmed);
}

// The compositor places a window of its own choosing; the 検索 window belongs to the main
// window, so it says so and is kept with it.
void TestWayland::searchWindowIsTransient()
{
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    open(fixture(3));
    trigger(objname::editor::Search);
    auto* list = window_->findChild<QWidget*>(QString::fromLatin1(objname::RecordList));
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QCOMPARE(list->windowHandle()->transientParent(), window_->windowHandle());
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
