// スマートフォンで見る: the menu item, the window with the address as text and QR code (read
// back with zbarimg, as a phone's camera would), the editor's server answering that address,
// and every way of stopping it.
#include "dialogs/phoneviewwindow.h"
#include "editor/mainwindow.h"
#include "editor/session.h"
#include "phoneview/recipe_server.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "tests/editorfixture.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testsupport;

// The phone view listens on the computer's network address; a machine with none (only
// loopback) cannot show it, which withoutNetworkAddressNothingListens covers.
#define SKIP_WITHOUT_NETWORK_ADDRESS()                                                                                 \
    if (phoneview::localNetworkAddress().isEmpty())                                                                    \
        QSKIP("this machine has no network address but loopback");

namespace
{

struct HttpReply {
    int status = 0;       // 0: no answer
    int connectErrno = 0; // the system's error when the connection was refused or failed
    QByteArray body;
};

// A GET of url over a plain socket, on a thread of its own, while the test's event loop runs
// (the editor's server must answer without it, and the editor must keep running meanwhile).
HttpReply get(const QString& url)
{
    const QUrl u(url);
    auto request = [host = u.host().toStdString(), port = u.port(), path = u.path().toStdString()] {
        HttpReply reply;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, host.c_str(), &to.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            reply.connectErrno = errno;
            ::close(fd);
            return reply;
        }
        const std::string head = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        QByteArray all;
        char buffer[16384];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            all.append(buffer, n);
        ::close(fd);
        const qsizetype end = all.indexOf("\r\n\r\n");
        const QList<QByteArray> statusLine = all.left(all.indexOf("\r\n")).split(' ');
        reply.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
        reply.body = end < 0 ? QByteArray() : all.mid(end + 4);
        return reply;
    };
    std::future<HttpReply> result = std::async(std::launch::async, request);
    for (int waited = 0; waited < 10000; waited += 10) {
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return result.get();
        QTest::qWait(10);
    }
    qWarning("no answer from %s", qPrintable(url));
    result.wait();
    return {};
}

// What zbarimg reads from the QR code in a picture file.
QString decodeQr(const QString& png)
{
    const ProgramResult r = runProgram(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    return r.status == 0 ? r.out.trimmed() : QString();
}

} // namespace

class TestPhoneViewWindow : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void menuItem();
    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void windowShowsAndServesTheAddress();
    void storedRecipeShowsAtTheNextRequest();
    void everyWayOutStopsServing_data();
    void everyWayOutStopsServing();
    void withoutNetworkAddressNothingListens();

private:
    // Opens a recipe file and the phone view; gives the window.
    PhoneViewWindow* openPhoneView();
    QString address(PhoneViewWindow* w) const
    {
        return w->findChild<QLineEdit*>(QString::fromLatin1(objname::phoneView::Address))->text();
    }
};

void TestPhoneViewWindow::initTestCase()
{
    zelmora::ignoreFileSizeSignal();
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QFAIL("zbarimg (zbar-tools) is needed to read the QR code back");
}

PhoneViewWindow* TestPhoneViewWindow::openPhoneView()
{
    open(fixture(3));
    trigger(objname::editor::PhoneView);
    return window_->findChild<PhoneViewWindow*>(QString::fromLatin1(objname::PhoneViewWindow));
}

void TestPhoneViewWindow::menuItem()
{
    // Right after レシピの取り込み, above the separator before 終了.
    const QList<QAction*> items = child<QMenu>(objname::editor::FileMenu)->actions();
    auto* item = child<QAction>(objname::editor::PhoneView);
    const qsizetype at = items.indexOf(item);
    QCOMPARE(items.at(at - 1), child<QAction>(objname::editor::ImportWeb));
    QCOMPARE(items.at(at + 1)->objectName(), QString::fromLatin1(objname::editor::ExitSeparator));
    QCOMPARE(item->text(), QStringLiteral("スマートフォンで見る(&K)..."));
    QVERIFY(item->shortcut().isEmpty());

    // Only while a file is open.
    QVERIFY(!item->isEnabled());
    open(fixture(2));
    QVERIFY(item->isEnabled());
    trigger(objname::editor::CloseFile);
    QVERIFY(!item->isEnabled());
    open(fixture(1, "other.zlr"));
    QVERIFY(item->isEnabled());
    QVERIFY(messages_->shown.isEmpty());
}

void TestPhoneViewWindow::qrCodeReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("side");
    QTest::newRow("short") << "http://10.0.0.5:8080/abc/" << 200;
    QTest::newRow("hex secret") << "http://192.168.100.200:65535/0123456789abcdef0123456789abcdef/" << 200;
    QTest::newRow("long secret, larger")
        << "http://192.168.100.200:65535/AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdEfG/" << 333;
}

void TestPhoneViewWindow::qrCodeReadsBack()
{
    QFETCH(QString, text);
    QFETCH(int, side);
    const QImage code = PhoneViewWindow::qrCode(text, side);
    QVERIFY(code.width() >= side);
    QCOMPARE(code.height(), code.width());
    // Whole pixels per module: the quiet zone is a white frame as wide as four modules, and
    // the finder pattern's corner starts right inside it.
    int first = 0;
    while (first < code.width() && code.pixelColor(first, first) == Qt::white)
        ++first;
    QVERIFY(first > 0 && first % 4 == 0);
    const int module = first / 4;
    QCOMPARE(code.width() % module, 0);
    QCOMPARE(code.pixelColor(first, first), QColor(Qt::black));
    const QString png = path(QStringLiteral("code.png"));
    QVERIFY(code.save(png));
    QCOMPARE(decodeQr(png), text);
}

void TestPhoneViewWindow::windowShowsAndServesTheAddress()
{
    SKIP_WITHOUT_NETWORK_ADDRESS();
    PhoneViewWindow* w = openPhoneView();
    QVERIFY(w);
    QVERIFY(messages_->shown.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(!w->isModal());
    QCOMPARE(w->parentWidget(), window_.get());
    QCOMPARE(w->windowHandle()->transientParent(), window_->windowHandle());
    QCOMPARE(w->windowTitle(), QStringLiteral("スマートフォンで見る"));

    // The address on a network interface, never a wildcard or loopback, with the port it took.
    const QString url = address(w);
    const QUrl u(url);
    QCOMPARE(u.scheme(), QStringLiteral("http"));
    QVERIFY2(u.host() != QStringLiteral("0.0.0.0") && !u.host().startsWith(QStringLiteral("127.")), qPrintable(url));
    QVERIFY(u.port() > 0);
    // The secret: at least 128 bits as one path segment.
    QVERIFY2(u.path().size() >= 1 + 22 + 1, qPrintable(url));
    const QString listening = w->findChild<QLabel*>(QString::fromLatin1(objname::phoneView::Listening))->text();
    QVERIFY2(listening.startsWith(QStringLiteral("%1:%2 で待ち受けています。").arg(u.host()).arg(u.port())),
             qPrintable(listening));

    // The QR code on screen reads back as exactly the address shown.
    auto* code = w->findChild<QLabel*>(QString::fromLatin1(objname::phoneView::QrCode));
    QCOMPARE(code->accessibleName(), QStringLiteral("アドレスの QR コード"));
    const QPixmap pixmap = code->pixmap();
    QVERIFY(pixmap.width() >= 200);
    QVERIFY(code->rect().contains(QRect(QPoint(0, 0), pixmap.size())));
    const QString png = path(QStringLiteral("window-code.png"));
    QVERIFY(pixmap.save(png));
    QCOMPARE(decodeQr(png), url);
    // And so does the window as a grab of what it shows.
    const QString shot = path(QStringLiteral("window.png"));
    QVERIFY(w->grab().save(shot));
    QCOMPARE(decodeQr(shot), url);

    // The address serves the recipe list, and the editor goes on meanwhile.
    const HttpReply list = get(url);
    QCOMPARE(list.status, 200);
    QVERIFY(list.body.contains("<html"));
    QVERIFY(window_->isVisible());

    // Asked again, the menu item brings the same window forward with the same address.
    trigger(objname::editor::PhoneView);
    QCOMPARE(window_->findChildren<PhoneViewWindow*>().size(), 1);
    QCOMPARE(address(w), url);
}

void TestPhoneViewWindow::storedRecipeShowsAtTheNextRequest()
{
    SKIP_WITHOUT_NETWORK_ADDRESS();
    PhoneViewWindow* w = openPhoneView();
    QVERIFY(w);
    const QString url = address(w);
    // An edit of recipe 1, stored with 登録・変更.
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("ゆず胡椒の鶏ささみ"));
    click(objname::editor::StoreButton);
    QVERIFY(messages_->shown.isEmpty());
    const HttpReply recipe = get(url + QStringLiteral("recipe/1"));
    QCOMPARE(recipe.status, 200);
    QVERIFY(recipe.body.contains(QStringLiteral("ゆず胡椒の鶏ささみ").toUtf8()));

    // A new recipe after the last: listed at the next request of the list.
    trigger(objname::editor::NewData);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("かぶの浅漬け"));
    click(objname::editor::StoreButton);
    QCOMPARE(page(), QStringLiteral("4/4"));
    QVERIFY(get(url).body.contains(QStringLiteral("かぶの浅漬け").toUtf8()));
    const HttpReply added = get(url + QStringLiteral("recipe/4"));
    QCOMPARE(added.status, 200);
    QVERIFY(added.body.contains(QStringLiteral("かぶの浅漬け").toUtf8()));
}

void TestPhoneViewWindow::everyWayOutStopsServing_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("停止") << 0;
    QTest::newRow("the window's close box") << 1;
    QTest::newRow("Esc") << 5;
    QTest::newRow("ゼルモラを閉じる") << 2;
    QTest::newRow("another file opened") << 3;
    QTest::newRow("the editor closed") << 4;
}

void TestPhoneViewWindow::everyWayOutStopsServing()
{
    SKIP_WITHOUT_NETWORK_ADDRESS();
    QFETCH(int, way);
    QPointer<PhoneViewWindow> w = openPhoneView();
    QVERIFY(w);
    const QString url = address(w);
    QCOMPARE(get(url).status, 200);

    switch (way) {
    case 0:
        QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(objname::phoneView::StopButton)),
                          Qt::LeftButton);
        break;
    case 1:
        w->close();
        break;
    case 2:
        trigger(objname::editor::CloseFile);
        break;
    case 3:
        open(fixture(1, "other.zlr"));
        break;
    case 4:
        window_->close();
        window_.reset();
        break;
    case 5:
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        break;
    }
    QTRY_VERIFY(w.isNull());
    // Nothing listens on that port any more.
    const HttpReply after = get(url);
    QCOMPARE(after.status, 0);
    QCOMPARE(after.connectErrno, ECONNREFUSED);
    if (window_ && way == 3)
        QVERIFY(child<QAction>(objname::editor::PhoneView)->isEnabled());
}

void TestPhoneViewWindow::withoutNetworkAddressNothingListens()
{
    // Run again alone in a network namespace of its own, where only a loopback that is down exists.
    if (!qEnvironmentVariableIsSet("ZELMORA_TEST_NO_NETWORK")) {
        if (runProgram(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")}).status != 0)
            QSKIP("no network namespace may be made here (unshare -rn)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELMORA_TEST_NO_NETWORK"), QStringLiteral("1"));
        const ProgramResult r = runProgram(QStringLiteral("unshare"),
                                           {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("withoutNetworkAddressNothingListens")},
                                           env);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        return;
    }
    open(fixture(1));
    trigger(objname::editor::PhoneView);
    QVERIFY(!window_->findChild<PhoneViewWindow*>());
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown[0].title, QStringLiteral("スマートフォンで見る"));
    QCOMPARE(messages_->shown[0].style, int(platform::Exclamation));
    QVERIFY(messages_->shown[0].text.startsWith(QStringLiteral("このコンピューターはネットワークにつながっていない")));
}

QTEST_MAIN(TestPhoneViewWindow)
#include "tst_phoneview_window.moc"
