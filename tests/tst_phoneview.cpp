// The phone view's server as a phone and an attacker meet it: the real "zlrtool serve" spoken to
// over raw sockets, so that requests no browser sends reach it as written. Every refusal holds,
// answers nothing but the refusal and leaves the file as it was; every response carries the
// security headers; a recipe stored meanwhile shows at the next request; a flood of
// connections is refused without stalling the server.
#include "phoneview/recipe_server.h"
#include "store/fileio.h"
#include "store/recipe_file.h"
#include "storetestsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace
{

using Clock = std::chrono::steady_clock;

// A connection to the server over a plain socket.
class Connection
{
public:
    // Connects over IPv4 loopback to the given port. On failure the socket is closed and fd_ set
    // to -1, which isOpen reports, so a refused connection can be checked rather than crashing.
    // SOCK_CLOEXEC keeps the descriptor out of child processes.
    explicit Connection(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Not copyable, so the descriptor is closed exactly once.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Sends as much of bytes as the server takes (it may close early on a refusal).
    void send(const QByteArray& bytes)
    {
        // Loops because send may take only part of the bytes. Each round waits up to 2 seconds for
        // the socket to be writable and stops silently on timeout, error or a closed peer.
        // MSG_NOSIGNAL keeps a write to a closed connection from raising SIGPIPE and ending the
        // test.
        qsizetype done = 0;
        while (done < bytes.size()) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0)
                return;
            const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += n;
        }
    }
    // Everything the server sends until it closes the connection, or until ms pass; *closed tells which.
    QByteArray readAll(int ms, bool* closed = nullptr)
    {
        QByteArray got;
        // One deadline covers the whole read rather than each recv, so a slow trickle cannot
        // stretch it.
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            // A timeout or poll error ends the read with closed false. A recv that returns 0 (an
            // orderly close) or an error ends it with closed true.
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                break;
            char buf[8192];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return got;
            }
            got.append(buf, n);
        }
        if (closed)
            *closed = false;
        return got;
    }

private:
    int fd_ = -1;
};

// One HTTP response, as read off the socket.
struct Response {
    int status = 0;
    QByteArray head; // the status line and headers
    QByteArray body;
    // Finds the first header line whose name matches, ignoring case, followed by a colon. The
    // value after the colon is trimmed, which also drops the "\r" left by splitting on "\n". A
    // missing header gives an empty value.
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Splits at the first blank line. Without one, all of raw is the head and the body is empty. The
// status stays 0 unless the head starts with an HTTP/1.1 status line, so a close with no answer
// parses as 0.
Response parse(const QByteArray& raw)
{
    Response r;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    r.head = end < 0 ? raw : raw.left(end);
    r.body = end < 0 ? QByteArray() : raw.mid(end + 4);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^HTTP/1\\.1 (\\d{3}) ")).match(QString::fromLatin1(r.head));
    r.status = m.hasMatch() ? m.captured(1).toInt() : 0;
    return r;
}

// Every response must carry these exact values, compared whole, so a policy that differs by one
// directive fails.
const char* const kSecurityHeaders[][2] = {
    {"Content-Security-Policy", "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
                                "base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

bool hasSecurityHeaders(const Response& r)
{
    for (const auto& h : kSecurityHeaders)
        if (r.header(h[0]) != h[1])
            return false;
    // Content-Type must also name UTF-8, whatever the media type.
    return r.header("Content-Type").contains("charset=utf-8");
}

} // namespace

class PhoneViewTest : public QObject, private TemporaryFolder
{
    Q_OBJECT

private:
    QString file_;     // served by zlrtool serve
    QByteArray bytes_; // its bytes before
    // Started once in initTestCase and shared by the tests. Stopped with SIGINT in
    // cleanupTestCase.
    QProcess serve_;
    // Both are read from the address the server prints first.
    quint16 port_ = 0;
    QByteArray secret_;

    // A GET of path below the secret (or of raw, when it starts with "/"), with the
    // connection closed after it.
    Response get(const QByteArray& path, const QByteArray& method = "GET")
    {
        Connection c(port_);
        // A target starting with "/" is sent as written, so a test can get around the secret
        // segment.
        const QByteArray target = path.startsWith('/') ? path : "/" + secret_ + "/" + path;
        // Connection: close makes the server end the connection after the response, so readAll
        // returns at the close rather than after its 10 seconds.
        c.send(method + ' ' + target + " HTTP/1.1\r\nHost: phone\r\nConnection: close\r\n\r\n");
        return parse(c.readAll(10000));
    }

    // No recipe text, no path or name of the computer's files.
    void checkNothingLeaks(const QByteArray& raw)
    {
        // The written file's sample names and notes (料理, 備考), its name, the temporary folder and
        // /tmp must not appear in a refusal.
        const QString text = QString::fromUtf8(raw);
        QVERIFY2(!text.contains(QStringLiteral("料理")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("備考")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("book.zlr")), qPrintable(text));
        QVERIFY2(!text.contains(path({})), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("/tmp")), qPrintable(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(makeFolder());
        // Sixty recipes, enough for the list to span several pages.
        file_ = writeRecipeFile(path(QStringLiteral("book.zlr")), 60);
        // Compared after each test, since the server must never change the file.
        bytes_ = fileBytes(file_);
        serve_.start(QStringLiteral(ZELMORA_ZLRTOOL), {QStringLiteral("serve"), file_});
        QVERIFY(serve_.waitForStarted());
        // The server's first line on stdout is the page address, and up to 20 seconds are allowed
        // for it.
        QTRY_VERIFY_WITH_TIMEOUT(serve_.canReadLine(), 20000);
        const QString address = QString::fromUtf8(serve_.readLine()).trimmed();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:(\\d+)/([A-Za-z0-9_-]{22,})/$")).match(address);
        QVERIFY2(m.hasMatch(), qPrintable(address));
        port_ = quint16(m.captured(1).toUInt());
        secret_ = m.captured(2).toLatin1();
        // Each such character carries 6 bits, so 22 characters give 132 bits, at least 128.
        QVERIFY(secret_.size() * 6 >= 128);
    }

    void cleanupTestCase()
    {
        // Ctrl+C stops it cleanly; nothing was written.
        ::kill(pid_t(serve_.processId()), SIGINT);
        QVERIFY(serve_.waitForFinished(10000));
        QCOMPARE(serve_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(serve_.exitCode(), 0);
        QVERIFY(serve_.readAllStandardError().isEmpty());
        QVERIFY(fileBytes(file_) == bytes_);
    }

    void pages_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("holds");
        // Paths are below the secret. holds is text the body must contain, and an empty value
        // skips that check.
        QTest::newRow("list") << QByteArray("") << QByteArray("GET") << 200 << QByteArray("text/html")
                              << QStringLiteral("料理50");
        QTest::newRow("list, page 2") << QByteArray("?p=2") << QByteArray("GET") << 200 << QByteArray("text/html")
                                      << QStringLiteral("料理51");
        // A page number past the last still answers 200, here with 料理60 among the recipes.
        QTest::newRow("list, page past the last")
            << QByteArray("?p=99") << QByteArray("GET") << 200 << QByteArray("text/html") << QStringLiteral("料理60");
        // A percent-encoded search query, whose results must include 料理37.
        QTest::newRow("search") << QByteArray("?q=%E6%96%99%E7%90%8637") << QByteArray("GET") << 200
                                << QByteArray("text/html") << QStringLiteral("料理37");
        QTest::newRow("recipe") << QByteArray("recipe/7") << QByteArray("GET") << 200 << QByteArray("text/html")
                                << QStringLiteral("備考7");
        // HEAD answers as GET would, but with no body.
        QTest::newRow("head") << QByteArray("recipe/7") << QByteArray("HEAD") << 200 << QByteArray("text/html")
                              << QString();
        QTest::newRow("style sheet") << QByteArray("static/app.css") << QByteArray("GET") << 200
                                     << QByteArray("text/css") << QString();
        QTest::newRow("script") << QByteArray("static/app.js") << QByteArray("GET") << 200
                                << QByteArray("text/javascript") << QString();
        // Recipe numbers run from 1 to the count, so 0, 61 and a number with trailing characters
        // are missing pages.
        QTest::newRow("recipe 0") << QByteArray("recipe/0") << QByteArray("GET") << 404 << QByteArray("text/html")
                                  << QString();
        QTest::newRow("recipe past the count")
            << QByteArray("recipe/61") << QByteArray("GET") << 404 << QByteArray("text/html") << QString();
        QTest::newRow("recipe, not a number")
            << QByteArray("recipe/1x") << QByteArray("GET") << 404 << QByteArray("text/html") << QString();
        // A folder under static is not listed.
        QTest::newRow("a folder") << QByteArray("static/") << QByteArray("GET") << 404 << QByteArray("text/html")
                                  << QString();
    }
    void pages()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QString, holds);
        const Response r = get(path, method);
        QCOMPARE(r.status, status);
        QVERIFY2(hasSecurityHeaders(r), r.head.constData());
        // Every answer, errors included, names its media type together with the UTF-8 charset.
        QCOMPARE(r.header("Content-Type"), type + "; charset=utf-8");
        if (!holds.isEmpty())
            QVERIFY(QString::fromUtf8(r.body).contains(holds));
        if (method == "HEAD")
            QVERIFY(r.body.isEmpty());
        // The served file's full path never appears in a body.
        QVERIFY(!r.body.contains(QFile::encodeName(file_)));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray s = secret_;
        // Differs from the secret only in its last character, which becomes 'B' if it was 'A' and
        // 'A' otherwise, so it always differs. This checks that the whole secret is compared.
        QByteArray lastDiffers = s;
        lastDiffers.back() = lastDiffers.back() == 'A' ? 'B' : 'A';
        const QByteArray host = "Host: phone\r\n";
        // Shadows the member get. Builds the raw request bytes without Connection: close.
        auto get = [&](const QByteArray& target) { return "GET " + target + " HTTP/1.1\r\n" + host + "\r\n"; };
        // Any target whose first segment is not exactly the secret gets 403, whatever follows.
        QTest::newRow("no secret") << get("/") << 403;
        QTest::newRow("no secret, a recipe") << get("/recipe/1") << 403;
        QTest::newRow("no secret, the style sheet") << get("/static/app.css") << 403;
        QTest::newRow("wrong secret") << get("/0123456789abcdefghijABCDEFGHIJ_-/") << 403;
        QTest::newRow("last character differs") << get("/" + lastDiffers + "/recipe/1") << 403;
        QTest::newRow("secret and more") << get("/" + s + "x/") << 403;
        QTest::newRow("secret cut short") << get("/" + s.chopped(1) + "/") << 403;
        QTest::newRow("secret in the query") << get("/?" + s) << 403;
        // Dot segments before the secret are not resolved into it.
        QTest::newRow("dot dot before the secret") << get("/../" + s + "/") << 403;
        // Past the secret, dot-dot paths, plain or percent-encoded, are missing pages rather than
        // files.
        QTest::newRow("dot dot") << get("/" + s + "/../../../etc/passwd") << 404;
        QTest::newRow("dot dot, percent-encoded") << get("/" + s + "/%2e%2e/%2E%2E/etc/passwd") << 404;
        QTest::newRow("dot dot in static") << get("/" + s + "/static/../recipe/1") << 404;
        // An encoded slash is not a path separator, so this is not the style sheet.
        QTest::newRow("encoded slash") << get("/" + s + "/static%2fapp.css") << 404;
        QTest::newRow("the recipe file's name") << get("/" + s + "/book.zlr") << 404;
        // Once the secret matches, methods other than GET and HEAD get 405. Without the secret,
        // 403 comes first.
        QTest::newRow("POST with a body")
            << "POST /" + s + "/ HTTP/1.1\r\n" + host + "Content-Length: 11\r\n\r\nq=anything\n"
            << 405;
        QTest::newRow("PUT with a body") << "PUT /" + s + "/recipe/1 HTTP/1.1\r\n" + host +
                                                "Content-Length: 5\r\n\r\nhello"
                                         << 405;
        QTest::newRow("DELETE") << "DELETE /" + s + "/recipe/1 HTTP/1.1\r\n" + host + "\r\n" << 405;
        QTest::newRow("POST without the secret")
            << "POST / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello" << 403;
        // A GET may not carry a body, whether by Content-Length or chunked. Either way it gets
        // 413.
        QTest::newRow("GET with a body") << "GET /" + s + "/ HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello"
                                         << 413;
        QTest::newRow("GET, chunked") << "GET /" + s + "/ HTTP/1.1\r\n" + host +
                                             "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                      << 413;
        // A query of 2000 characters is refused as too long an address (414). One of 20000 exceeds
        // the request-line limit (431).
        QTest::newRow("long address") << get("/" + s + "/?q=" + QByteArray(2000, 'a')) << 414;
        QTest::newRow("oversized request line") << get("/" + s + "/?q=" + QByteArray(20000, 'a')) << 431;
        // A single 9000-byte header, 60 headers, or 2000 headers sent in one go are each refused
        // with 431.
        QTest::newRow("oversized header")
            << "GET /" + s + "/ HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(9000, 'b') + "\r\n\r\n"
            << 431;
        QByteArray many;
        for (int i = 0; i < 60; ++i)
            many += "X-H" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("too many headers") << "GET /" + s + "/ HTTP/1.1\r\n" + host + many + "\r\n" << 431;
        QByteArray endless = "GET /" + s + "/ HTTP/1.1\r\n" + host;
        for (int i = 0; i < 2000; ++i)
            endless += "X-H" + QByteArray::number(i) + ": vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\r\n";
        QTest::newRow("endless headers") << endless << 431;
        // Sixteen bytes that form no HTTP request line, ending in a blank line so the head is
        // complete, get 400.
        QTest::newRow("not HTTP") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 16) << 400;
    }
    void refusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Connection c(port_);
        QVERIFY(c.isOpen());
        c.send(request);
        bool closed = false;
        // Waits up to 10 seconds for the answer and for the close.
        const QByteArray raw = c.readAll(10000, &closed);
        const Response r = parse(raw);
        QCOMPARE(r.status, status);
        QVERIFY2(hasSecurityHeaders(r), r.head.constData());
        checkNothingLeaks(raw);
        // A refusal ends the connection; a missing page leaves it open for the next request.
        if (status != 404) {
            QVERIFY(closed);
            // A refusal's body stays under 64 bytes.
            QVERIFY2(r.body.size() < 64, r.body.constData());
        }
        // A refused request must not have changed the file.
        QVERIFY(fileBytes(file_) == bytes_);
    }

    // A flood of connections that send nothing: the pool serves what it can, the rest are
    // refused at once; a request meanwhile is answered, never left waiting, and once the
    // flood has been dealt with the pages are served again.
    void manyConnections()
    {
        // Two hundred connections, each left idle without sending anything.
        std::vector<std::unique_ptr<Connection>> flood;
        for (int i = 0; i < 200; ++i) {
            flood.push_back(std::make_unique<Connection>(port_));
            QVERIFY(flood.back()->isOpen());
        }
        const auto asked = Clock::now();
        // Must be answered within 8 seconds, either served or refused with 503, and never left
        // waiting.
        const Response during = get(QByteArray());
        QVERIFY(Clock::now() - asked < std::chrono::seconds(8));
        QVERIFY2(during.status == 200 || during.status == 503, during.head.constData());
        QVERIFY(hasSecurityHeaders(during));
        int refused = 0;
        for (auto& c : flood) {
            bool closed = false;
            // The server closes each flood connection within 30 seconds, either with a 503 or
            // without answering.
            const Response r = parse(c->readAll(30000, &closed));
            QVERIFY(closed);
            if (r.status == 503) {
                ++refused;
                QVERIFY(hasSecurityHeaders(r));
                checkNothingLeaks(r.body);
            } else {
                QCOMPARE(r.status, 0); // closed unanswered when it sent nothing in time
            }
        }
        // At least one was refused at once.
        QVERIFY(refused > 0);
        // Once the flood has been dealt with, the list is served again.
        const Response after = get(QByteArray());
        QCOMPARE(after.status, 200);
        QVERIFY(QString::fromUtf8(after.body).contains(QStringLiteral("料理1")));
        QVERIFY(fileBytes(file_) == bytes_);
    }

    // The server in process, on a file an editor elsewhere has open and writes: a recipe
    // stored after start, a new one appended (its count held in the editor's journal until the
    // file is closed) and one changed, shows at the next request.
    void storedAfterStart()
    {
        // A separate file of three recipes, served in process so the test can write to it while it
        // is served.
        const QString book = writeRecipeFile(path(QStringLiteral("live.zlr")), 3);
        phoneview::RecipeServer server;
        zelmora::Error error;
        // error is filled if start fails.
        QVERIFY(server.start(book, {}, &error));
        QVERIFY(server.isRunning());
        const QString address = server.pageAddress();
        QVERIFY(address.startsWith(QStringLiteral("http://127.0.0.1:")));
        QVERIFY(address.endsWith(QLatin1Char('/')));
        QVERIFY(address.contains(server.listenAddress()));
        // The port is the part of listenAddress after the colon.
        const quint16 port = quint16(server.listenAddress().section(QLatin1Char(':'), 1).toUInt());
        // The page address's path: the secret segment between slashes.
        const QByteArray base = QUrl(address).path().toLatin1();
        auto fetch = [&](const QByteArray& target) {
            Connection c(port);
            c.send("GET " + base + target + " HTTP/1.1\r\nHost: phone\r\nConnection: close\r\n\r\n");
            return parse(c.readAll(10000));
        };
        // Before the edit, the new name is absent.
        QVERIFY(!QString::fromUtf8(fetch("").body).contains(QStringLiteral("新しい料理")));

        zelmora::RecipeFile editor;
        QVERIFY(editor.open(book));
        zelmora::RecipeRecord added = sampleRecipe(4);
        added.DishName = QStringLiteral("新しい料理");
        // Written while the editor keeps the file open. The server must see it before the editor
        // closes.
        QVERIFY(editor.writeRecord(4, added));
        zelmora::RecipeRecord changed = sampleRecipe(2);
        changed.Note1 = QStringLiteral("書き換えた備考");
        QVERIFY(editor.writeRecord(2, changed));
        QVERIFY(QString::fromUtf8(fetch("").body).contains(QStringLiteral("新しい料理")));
        QCOMPARE(fetch("recipe/4").status, 200);
        QVERIFY(QString::fromUtf8(fetch("recipe/2").body).contains(QStringLiteral("書き換えた備考")));
        // Closed only after the checks, so they see the file while it is still open.
        QVERIFY(editor.close());

        server.stop();
        QVERIFY(!server.isRunning());
        // After stop, the port no longer accepts connections.
        QVERIFY(!Connection(port).isOpen());
    }

    // Another program's change caught half written: the recipe's slot half in the file when
    // the page is read. The page shows the change whole (its journal holds it), never half.
    void aChangeHalfWritten()
    {
        // Fills every text field with repeats of one character, so a page mixing two versions
        // would contain both characters.
        auto version = [](const QString& c) {
            zelmora::RecipeRecord r = sampleRecipe(1);
            r.DishName = c.repeated(20);
            r.Note1 = c.repeated(200);
            r.Ingredients = c.repeated(3000);
            r.Method = c.repeated(3000);
            r.Note2 = c.repeated(200);
            return r;
        };
        const QString before = QStringLiteral("鰯"), after = QStringLiteral("鯖");
        const QString book = writeRecipes(path(QStringLiteral("rewritten.zlr")), {version(before)});
        phoneview::RecipeServer server;
        QVERIFY(server.start(book, {}));
        const quint16 port = quint16(server.listenAddress().section(QLatin1Char(':'), 1).toUInt());
        const QByteArray target = QUrl(server.pageAddress()).path().toLatin1() + "recipe/1";
        auto page = [&] {
            Connection c(port);
            c.send("GET " + target + " HTTP/1.1\r\nHost: phone\r\nConnection: close\r\n\r\n");
            const Response r = parse(c.readAll(10000));
            const QString body = QString::fromUtf8(r.body);
            // Counts each character in the body. A half-written record would show both.
            return std::pair(body.count(before), body.count(after));
        };

        // Writes half of a recipe's slot, then waits until the page was read.
        struct Stalling : zelmora::FileIo {
            // stalled is set by the writer thread once half a record is written, and release by
            // the test. Both are atomic because the two threads share them.
            std::atomic<bool> stalled{false}, release{false};
            ssize_t pwrite(int fd, const void* buf, size_t len, off_t offset) override
            {
                // Only a write of exactly one record's length is stalled, and only the first such
                // write. All others pass straight through.
                if (len != size_t(zelmora::RECORD_LENGTH) || stalled)
                    return FileIo::pwrite(fd, buf, len, offset);
                // Writes only the first half, then waits up to about 10 seconds (1000 × 10 ms) for
                // release before returning the short count.
                const ssize_t n = FileIo::pwrite(fd, buf, len / 2, offset);
                stalled = true;
                for (int i = 0; i < 1000 && !release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return n;
            }
        } stalling;
        zelmora::RecipeFile editor;
        QVERIFY(editor.open(book));
        // Installs the stalling writes. The scope guard restores the default even if a check
        // fails.
        zelmora::setFileIo(&stalling);
        const auto restore = qScopeGuard([] { zelmora::setFileIo(nullptr); });
        // Joined even when a check below fails, after the stall has ended.
        std::jthread writer([&] { editor.writeRecord(1, version(after)); });
        // Waits until half of the record is in the file before reading the page.
        QTRY_VERIFY(stalling.stalled);
        const auto during = page();
        // Released before joining, otherwise the join would wait out the whole stall.
        stalling.release = true;
        writer.join();
        zelmora::setFileIo(nullptr);
        QVERIFY(editor.close());
        // Exactly one of the two versions shows, never both.
        QVERIFY2((during.first > 0) != (during.second > 0),
                 qPrintable(QStringLiteral("%1 and %2").arg(during.first).arg(during.second)));
        // It is the new version.
        QCOMPARE(during.first, 0);
        // With the write complete, the page shows only the new version.
        QVERIFY(page().first == 0 && page().second > 0);
    }

    void commandLine_data()
    {
        // In commandLine, @FILE, @MISSING and @PORT become the served file, a missing file and the
        // running server's port.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{QStringLiteral("serve"), QStringLiteral("--help")} << 0
                              << QStringLiteral("Usage: zlrtool serve FILE [--listen ADDRESS] [--port N]");
        QTest::newRow("bad port") << QStringList{QStringLiteral("serve"), QStringLiteral("@FILE"),
                                                 QStringLiteral("--port"), QStringLiteral("70000")}
                                  << 2 << QStringLiteral("--port takes a number from 0 to 65535, not \"70000\"");
        QTest::newRow("not an address") << QStringList{QStringLiteral("serve"), QStringLiteral("@FILE"),
                                                       QStringLiteral("--listen"), QStringLiteral("phone.local")}
                                        << 2 << QStringLiteral("--listen takes an IPv4 or IPv6 address");
        // An address not on this machine fails when binding, with status 3.
        QTest::newRow("an address not this computer's")
            << QStringList{QStringLiteral("serve"), QStringLiteral("@FILE"), QStringLiteral("--listen"),
                           QStringLiteral("192.0.2.1")}
            << 3 << QStringLiteral("cannot listen on 192.0.2.1: Cannot assign requested address");
        // The running server already holds this port, so binding fails.
        QTest::newRow("a port in use") << QStringList{QStringLiteral("serve"), QStringLiteral("@FILE"),
                                                      QStringLiteral("--port"), QStringLiteral("@PORT")}
                                       << 3 << QStringLiteral(": Address already in use");
        QTest::newRow("no file") << QStringList{QStringLiteral("serve"), QStringLiteral("@MISSING")} << 3
                                 << QStringLiteral("cannot read: No such file or directory");
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        args.replaceInStrings(QStringLiteral("@FILE"), file_);
        args.replaceInStrings(QStringLiteral("@MISSING"), path(QStringLiteral("missing.zlr")));
        args.replaceInStrings(QStringLiteral("@PORT"), QString::number(port_));
        // Runs the tool with up to 20 seconds to finish.
        const ProgramResult r =
            runProgram(QStringLiteral(ZELMORA_ZLRTOOL), args, QProcessEnvironment::systemEnvironment(), {}, 20000);
        QCOMPARE(r.status, status);
        // A success is reported on stdout, and errors on stderr.
        QVERIFY2((status == 0 ? r.out : r.err).contains(says), qPrintable(r.out + r.err));
        // No argument, good or bad, may change the file.
        QVERIFY(fileBytes(file_) == bytes_);
    }
};

QTEST_GUILESS_MAIN(PhoneViewTest)
#include "tst_phoneview.moc"
