/*
 * Measures the phone view's HTTP server against plain baselines, then measures the editor while
 * that view is under load. phoneSection starts a RecipeServer on the text file and reads the
 * file's recipe count for the row tags. It then times one search over HTTP against a zlrtool find
 * run, and 200 recipe pages against reading each recipe and writing its exported page. It stops
 * that server before calling editorUnderLoad. editorUnderLoad opens the same file in a MainWindow,
 * starts the view from its menu action and runs ab against it while a timer stores the recipe
 * every 100 ms. The message and file-dialog hooks set there are cleared once the window is gone.
 */
#include "bench/bench_phone.h"

#include "dialogs/phoneviewwindow.h"
#include "editor/filecommands.h"
#include "editor/mainwindow.h"
#include "phoneview/recipe_server.h"
#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "recipeweb/schema_export.h"
#include "store/recipe_file.h"

#include <QAction>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace benchphone
{

namespace
{

// Two words separated by a space; the same text goes both into the URL query and, unquoted, onto
// the zlrtool command line, where the shell sees two arguments.
const QString kQuery = QStringLiteral("たまご しょうゆ");

// One GET on a connection of its own, as a browser's first request; the whole response.
QByteArray httpGet(quint16 port, const QByteArray& target)
{
    // A new socket per call, so every request pays for its own connect, as a browser's first visit
    // does.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() is caught here too, because the connect is only tried when fd is valid.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        qFatal("cannot connect to the phone view");
    // Connection: close makes the server end the stream after one response, which is what lets the
    // read loop below stop at end of file.
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::write(fd, request.constData(), size_t(request.size())) != request.size())
        qFatal("cannot send the request");
    QByteArray response;
    char buf[65536];
    // Reads until read returns 0 (closed) or an error, appending each piece, so a response of any
    // size is kept whole.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        response.append(buf, n);
    ::close(fd);
    // Anything but a 200 status aborts the bench, so timings never include error pages.
    if (!response.startsWith("HTTP/1.1 200"))
        qFatal("the phone view answered: %s", response.left(200).constData());
    return response;
}

// What ab reports as "Failed requests:" and "Non-2xx responses:" together; -1 when it did not run.
int abFailures(const QByteArray& report)
{
    // ab prints each figure on a labelled line; the first capture group takes the number after the
    // label.
    const QRegularExpression failed(QStringLiteral("Failed requests:\\s+(\\d+)"));
    const QRegularExpression non2xx(QStringLiteral("Non-2xx responses:\\s+(\\d+)"));
    const QString text = QString::fromLatin1(report);
    const QRegularExpressionMatch f = failed.match(text);
    // Without a "Failed requests:" line the report is not from a finished ab run, so -1 is
    // returned.
    if (!f.hasMatch())
        return -1;
    const QRegularExpressionMatch n = non2xx.match(text);
    // A missing "Non-2xx responses:" line counts as 0; for example 3 failed and 2 non-2xx give 5.
    return f.captured(1).toInt() + (n.hasMatch() ? n.captured(1).toInt() : 0);
}

// The editor serving textFile from スマートフォンで見る to 50 clients at once (ab), while it
// stores its recipe with 登録・変更 every 100 ms; the longest its event loop waited, beside
// the same loop left idle as long.
void editorUnderLoad(bench::Table& table, const QString& textFile)
{
    // Every message box is answered OK and every file dialog returns textFile, so files().open()
    // below runs without any user.
    platform::setMessageHook([](const QString&, int, const QString&) { return int(platform::AnswerOk); });
    platform::CommonDialog::setHook(
        [&](const platform::CommonDialog&, bool) { return std::optional<QString>(textFile); });
    {
        // The window lives in this block, so it and its phone view are destroyed before the hooks
        // are cleared.
        MainWindow window;
        window.show();
        window.files().open();
        window.findChild<QAction*>(QString::fromLatin1(objname::editor::PhoneView))->trigger();
        auto* phone = window.findChild<PhoneViewWindow*>();
        if (!phone)
            qFatal("the phone view did not start (no network address?)");
        // The phone view window shows its page address in a line edit; ab is pointed at exactly
        // that address.
        const QString url = phone->findChild<QLineEdit*>(QString::fromLatin1(objname::phoneView::Address))->text();
        auto* name = window.findChild<QLineEdit*>(QString::fromLatin1(objname::editor::DishName));
        auto* store = window.findChild<QPushButton*>(QString::fromLatin1(objname::editor::StoreButton));

        int stores = 0;
        double longestStore = 0;
        QTimer storer;
        storer.setInterval(100);
        // Each tick changes the name so the store has something to write, and keeps the slowest
        // click's time for the printed line.
        QObject::connect(&storer, &QTimer::timeout, [&] {
            name->setText(QStringLiteral("肉じゃが %1").arg(++stores));
            longestStore = std::max(longestStore, bench::millisecondsOf([&] { store->click(); }));
        });
        QProcess ab;
        ab.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer running;
        const double loaded = bench::longestGap(
            [&] {
                storer.start();
                // ab options: -q quiet, -l accept responses of varying length, -n 4000 requests in
                // total, -c 50 at once.
                ab.start(QStringLiteral("ab"),
                         {QStringLiteral("-q"), QStringLiteral("-l"), QStringLiteral("-n"), QStringLiteral("4000"),
                          QStringLiteral("-c"), QStringLiteral("50"), url});
                if (!ab.waitForStarted())
                    qFatal("ab did not start (apache2-utils, tools/deps.sh)");
                running.start();
            },
            [&] { return ab.state() != QProcess::NotRunning; });
        // The load run's length, reused below as the length of the idle run, so both gaps are
        // taken over equal spans.
        const qint64 took = running.elapsed();
        storer.stop();
        const QByteArray report = ab.readAll();
        const int failures = abFailures(report);
        // The full ab report is printed only when something failed, to show why.
        if (failures != 0)
            std::printf("%s\n", report.constData());

        // The same loop, idle as long, shows what the machine itself adds.
        QElapsedTimer idleFor;
        idleFor.start();
        // Nothing is started, and the loop runs until the same span has passed; its longest gap is
        // the baseline.
        const double idle = bench::longestGap([] {}, [&] { return idleFor.elapsed() < took; });
        std::printf("ab: 4000 requests, 50 at once, in %lld ms, %d failed; the editor stored %d times, the longest "
                    "store took %.1f ms\n",
                    static_cast<long long>(took), failures, stores, longestStore);
        // The row passes only with a longest gap of at most 50 ms and a failure count of exactly
        // 0; a report without results (-1) fails it.
        table.add({QStringLiteral("Phone view: 50 clients at once (ab) while the editor stores, longest wait of its "
                                  "event loop (ms)"),
                   loaded, idle, QStringLiteral("<= 50 ms, no failed request (baseline: idle)"),
                   loaded <= 50 && failures == 0});
    }
    platform::CommonDialog::setHook({});
    platform::setMessageHook({});
}

} // namespace

// Precondition: textFile must be servable and readable, otherwise the bench stops with qFatal.
void phoneSection(bench::Table& table, const QString& textFile, const QString& dir, int rounds)
{
    phoneview::RecipeServer server;
    zelmora::Error error;
    if (!server.start(textFile, phoneview::ServeOptions(), &error))
        qFatal("cannot serve %s", qPrintable(textFile));
    // The port and path come from the server's own page address; recipe pages and the search are
    // requested relative to that path.
    const QUrl address(server.pageAddress());
    const quint16 port = quint16(address.port());
    const QByteArray base = address.path(QUrl::FullyEncoded).toLatin1();
    zelmora::RecipeFile file;
    if (!file.openForReading(textFile))
        qFatal("cannot read %s", qPrintable(textFile));
    const int count = file.recordCount();
    // The file is opened only to learn the count, and closed so the baseline runs open it afresh.
    file.close();
    const QString tag = QStringLiteral(" [%1]").arg(count);

    size_t sink = 0;
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/zlrtool");
    // The baseline is a whole zlrtool process run through the shell, with its output sent to a
    // file in dir.
    const QString find = QStringLiteral("%1 find %2 %3 > %4")
                             .arg(bench::shellQuote(tool), kQuery, bench::shellQuote(textFile),
                                  bench::shellQuote(dir + QStringLiteral("/find.out")));
    // The query is percent-encoded for the URL, for example the space becomes %20.
    const QByteArray search = base + "?q=" + QUrl::toPercentEncoding(kQuery);
    table.compare(
        QStringLiteral("Phone view: a search over HTTP, vs zlrtool find") + tag, rounds,
        [&] { sink += size_t(httpGet(port, search).size()); }, [&] { bench::runShell(find); },
        QStringLiteral("<= 1.3x"), [](double o, double b) { return o <= 1.3 * b; });

    // A recipe's page against opening the file, reading the recipe and writing its exported
    // page, over the same 200 recipes spread through the file.
    const QString page = dir + QStringLiteral("/page.html");
    // Spreads 200 numbers evenly from 1 to count: i = 0 gives 1, i = 199 gives count, and with
    // 32766 recipes i = 100 gives 1 + 3276500 / 199 = 16465. The product is taken in 64 bits.
    const auto numbers = [count](int i) { return 1 + int(qint64(i) * (count - 1) / 199); };
    table.compare(
        QStringLiteral("Phone view: 200 recipe pages, vs read + export page"), rounds,
        [&] {
            for (int i = 0; i < 200; ++i)
                sink += size_t(httpGet(port, base + "recipe/" + QByteArray::number(numbers(i))).size());
        },
        [&] {
            // Each round opens the file anew per recipe and rewrites the same page file, which
            // matches one page request per recipe.
            for (int i = 0; i < 200; ++i) {
                zelmora::RecipeFile f;
                zelmora::RecipeRecord rec;
                if (!f.openForReading(textFile) || !f.readRecord(numbers(i), rec))
                    qFatal("cannot read a recipe");
                QFile out(page);
                if (!out.open(QIODevice::WriteOnly) ||
                    out.write(zelmora::web::recipePage(rec, QStringLiteral("index.html"))) < 0)
                    qFatal("cannot write the page");
            }
        },
        QStringLiteral("<= 1.5x"), [](double o, double b) { return o <= 1.5 * b; });
    QFile::remove(page);
    // The standalone server is stopped before the editor starts its own phone view on the same
    // file.
    server.stop();
    editorUnderLoad(table, textFile);
    (void)sink;
}

} // namespace benchphone
