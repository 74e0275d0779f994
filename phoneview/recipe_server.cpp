#include "phoneview/recipe_server.h"

#include "phoneview/pages.h"
#include "reading/spellings.h"
#include "store/dish_kinds.h"
#include "store/fulltext.h"
#include "store/journal.h"
#include "store/recipe_file.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace phoneview
{

namespace
{

// The limits of the server. Every connection has a thread of its own while it is served; the
// pool is small and its queue short, and a connection beyond both is answered 503 at once and
// closed, without being read, so a flood never ties up the threads or memory.
constexpr int kWorkers = 8;              // connections served at once
constexpr int kServingNice = 10;         // the serving threads' nice value
constexpr int kChangeWaitMs = 3000;      // the longest a page waits for the editor's change
constexpr std::size_t kWaiting = 112;    // accepted connections waiting for a thread
constexpr int kIdleMs = 2000;            // the wait for a request's first byte
constexpr int kReadMs = 5000;            // the wait for each further piece of a request
constexpr int kRequestMs = 10000;        // a request's line and headers arrive within this
constexpr int kWriteMs = 5000;           // the wait for the client to take each piece of a response
constexpr qsizetype kMaxHead = 8192;     // bytes of a request line and its headers
constexpr std::size_t kMaxTarget = 1024; // bytes of the address asked for
constexpr std::size_t kMaxHeaders = 40;
constexpr int kRequestsPerConnection = 100;
constexpr int kBacklog = 128;
// A page read while another program may write the file is read again until two reads agree.
constexpr int kReadAttempts = 8;

const char* const kSecurityHeaders[][2] = {
    {"Content-Security-Policy", "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
                                "base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

// A complete response written straight to a socket, for the refusals the server makes before
// a request is read: the same headers as every other response, a short fixed body.
std::string rawResponse(int status, const char* reason)
{
    const std::string body = std::to_string(status) + ' ' + reason + '\n';
    std::string text = "HTTP/1.1 " + std::to_string(status) + ' ' + reason + "\r\n";
    for (const auto& header : kSecurityHeaders)
        text += std::string(header[0]) + ": " + header[1] + "\r\n";
    text += std::string("Content-Type: ") + kText + "\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
    return text;
}

// "192.168.1.20:50123", "[::1]:50123".
QString listenAddressText(const QString& host, quint16 port)
{
    return (host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(host).arg(port);
}

const char* reasonOf(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

// Set while the accepting thread refuses a connection the pool has no room for.
thread_local bool refusingNow = false;
// Set by a handler whose answer ends the connection (a refusal).
thread_local bool closeAfterResponse = false;

using Clock = std::chrono::steady_clock;

int msUntil(Clock::time_point deadline)
{
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1000000));
}

bool waitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// One accepted connection as cpp-httplib reads and writes it, with the server's limits: each
// request's line and headers are read within kRequestMs, kReadMs for each piece, and at most
// kMaxHead bytes; past that the client is answered 431 and the connection ends.
class ConnectionStream : public httplib::Stream
{
public:
    explicit ConnectionStream(int fd) : fd_(fd) {}

    // A new request begins: its limits start again.
    void beginRequest()
    {
        read_ = 0;
        deadline_ = Clock::now() + std::chrono::milliseconds(kRequestMs);
    }
    bool failed() const { return failed_; }
    // Waits up to ms for the next request's first byte.
    bool awaitRequest(int ms) const { return begin_ < end_ || waitFor(fd_, POLLIN, ms); }

    bool is_readable() const override { return begin_ < end_ || waitFor(fd_, POLLIN, kReadMs); }
    bool is_writable() const override { return !failed_ && waitFor(fd_, POLLOUT, kWriteMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (failed_)
            return -1;
        if (begin_ == end_) {
            if (!waitFor(fd_, POLLIN, qMin(kReadMs, msUntil(deadline_))))
                return -1;
            const ssize_t got = ::recv(fd_, buffer_, sizeof buffer_, 0);
            if (got <= 0)
                return got;
            begin_ = 0;
            end_ = got;
        }
        const qsizetype n = qMin(qsizetype(size), end_ - begin_);
        if (read_ + n > kMaxHead) {
            // The headers never end: answered once, and nothing more is read or written.
            const std::string refusal = rawResponse(431, "Request Header Fields Too Large");
            (void)write(refusal.data(), refusal.size());
            failed_ = true;
            return -1;
        }
        std::memcpy(ptr, buffer_ + begin_, size_t(n));
        begin_ += n;
        read_ += n;
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (failed_)
            return -1;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLOUT, kWriteMs))
                continue;
            failed_ = true;
            return -1;
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    void address(bool local, std::string& ip, int& port) const
    {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        port = 0;
        ip.clear();
        auto* sa = reinterpret_cast<sockaddr*>(&a);
        if ((local ? ::getsockname(fd_, sa, &len) : ::getpeername(fd_, sa, &len)) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
            ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    int fd_;
    char buffer_[4096];
    qsizetype begin_ = 0;
    qsizetype end_ = 0;
    qsizetype read_ = 0;
    Clock::time_point deadline_ = Clock::now();
    bool failed_ = false;
};

// Reads what is left of a closing connection for a moment, so that the answer already sent is
// not lost to a reset when unread bytes (a refused body) remain.
void lingerAndClose(int fd)
{
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    qsizetype drained = 0;
    while (drained < 256 * 1024 && waitFor(fd, POLLIN, msUntil(until))) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0)
            break;
        drained += n;
    }
    ::close(fd);
}

// Constant-time comparison: the time taken tells nothing of how much of a guess was right.
bool sameSecret(const std::string& given, const std::string& secret)
{
    unsigned char diff = given.size() == secret.size() ? 0 : 1;
    for (std::size_t i = 0; i < secret.size(); ++i)
        diff |= static_cast<unsigned char>(secret[i] ^ (i < given.size() ? given[i] : 0));
    return diff == 0;
}

// What the file looked like at a moment: its length and change times and those of its journal.
// A page read between two equal looks, while no other program wrote it, shows one state.
struct FileLook {
    qint64 size = -1, mtime = 0, ctime = 0, journalSize = -1, journalMtime = 0;
    bool operator==(const FileLook&) const = default;
};

FileLook lookAt(const QByteArray& path, const QByteArray& journal)
{
    FileLook look;
    struct stat st {
    };
    if (::stat(path.constData(), &st) == 0) {
        look.size = st.st_size;
        look.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        look.ctime = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    if (::stat(journal.constData(), &st) == 0) {
        look.journalSize = st.st_size;
        look.journalMtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return look;
}

enum class Read { Done, NotFound, Failed };

// What one page read from the file; two reads agree when these are equal.
struct ListRead {
    int count = 0; // recipes in the file
    int total = 0;
    int page = 1; // the page shown, from 1
    int pageCount = 1;
    QList<int> numbers; // the recipes on the page
    QByteArray slots;   // their slots, as the file held them
    bool operator==(const ListRead&) const = default;
};
struct RecipeRead {
    int count = 0;
    zelmora::RecipeRecord recipe;
    bool operator==(const RecipeRead&) const = default;
};

bool openCounted(zelmora::RecipeFile& file, const QString& path)
{
    return file.openForReading(path) && file.readEditorsCount();
}

// The slots of recipes numbers (sorted), each RECORD_LENGTH bytes, as they are after the
// editor's last whole change (RecipeFile::readSlotsAsChanged); false when a read failed or the
// count after that change is no longer count.
bool readSlots(zelmora::RecipeFile& file, int count, const QList<int>& numbers, QByteArray& out)
{
    out.clear();
    qsizetype i = 0;
    while (i < numbers.size()) {
        qsizetype j = i + 1;
        while (j < numbers.size() && numbers[j] == numbers[j - 1] + 1)
            ++j;
        QByteArray run;
        int countNow = 0;
        if (!file.readSlotsAsChanged(numbers[i] + 1, numbers[j - 1] + 1, run, &countNow) || countNow != count)
            return false;
        out += run;
        i = j;
    }
    return true;
}

// The cpp-httplib server with its connections served by ConnectionStream: each connection is
// admitted by the pool or refused at once, read within the limits, and closed after a refusal.
class GuardedServer : public httplib::Server
{
public:
    std::atomic<bool> stopping{false};

    // Shuts every connection being served, so that stop() does not wait for slow clients.
    void shutAll()
    {
        std::lock_guard lock(fdsMutex_);
        for (int fd : fds_)
            ::shutdown(fd, SHUT_RDWR);
    }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        bool admitted = false;
        if (!refusingNow) {
            // Checked under the lock shutAll() takes: a connection is either shut by it or never served.
            std::lock_guard lock(fdsMutex_);
            admitted = !stopping;
            if (admitted)
                fds_.insert(sock);
        }
        if (!admitted) {
            const std::string refusal = rawResponse(503, "Service Unavailable");
            (void)::send(sock, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            return true;
        }
        ConnectionStream stream(sock);
        bool refused = false;
        for (int n = 0; n < kRequestsPerConnection && !stopping; ++n) {
            if (!stream.awaitRequest(kIdleMs))
                break;
            stream.beginRequest();
            closeAfterResponse = false;
            bool clientCloses = false;
            const bool ok = process_request(stream, n + 1 == kRequestsPerConnection, clientCloses, nullptr);
            refused = closeAfterResponse || stream.failed();
            if (!ok || clientCloses || refused)
                break;
        }
        {
            std::lock_guard lock(fdsMutex_);
            fds_.erase(sock);
        }
        if (refused)
            lingerAndClose(sock);
        else
            ::close(sock);
        return true;
    }

    std::mutex fdsMutex_;
    std::set<int> fds_;
};

// Lowers the calling thread's priority (its nice value), so that the pages are served behind
// whatever else the program does: the editor's window stays quick however many phones read.
void servingBehindTheProgram()
{
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), kServingNice);
}

// A bounded pool for cpp-httplib: kWorkers threads and at most kWaiting connections waiting;
// one beyond that is refused on the accepting thread at once (503, not read).
class BoundedPool : public httplib::TaskQueue
{
public:
    BoundedPool()
    {
        for (int i = 0; i < kWorkers; ++i)
            threads_.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(mutex_);
            if (!shut_ && waiting_.size() < kWaiting) {
                waiting_.push_back(std::move(fn));
                ready_.notify_one();
                return;
            }
        }
        refusingNow = true;
        fn();
        refusingNow = false;
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(mutex_);
            shut_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

private:
    void work()
    {
        servingBehindTheProgram();
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return shut_ || !waiting_.empty(); });
                if (waiting_.empty())
                    return;
                fn = std::move(waiting_.front());
                waiting_.pop_front();
            }
            fn();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> waiting_;
    std::vector<std::thread> threads_;
    bool shut_ = false;
};

} // namespace

struct RecipeServer::Impl {
    GuardedServer server;
    std::thread thread;
    std::atomic<bool> ended{false};
    QString path;
    QByteArray nativePath, journalPath;
    zelmora::ChangeSequence* changes = nullptr;
    std::string secret;
    QString host; // as listened on
    quint16 port = 0;

    void handle(const httplib::Request& req, httplib::Response& res);
    void refuse(httplib::Response& res, int status, const char* reason);
    // Reads with read, under the editor's lock when there is one; else reads twice, each time
    // opening the file anew, until the two reads agree between two equal looks at the file.
    // read is told whether it makes the second read (which may reuse what the first found).
    template <class T> Read steadily(T& out, const std::function<Read(zelmora::RecipeFile&, T&, bool)>& read);
    Read listPage(const QString& query, int page, ListPage& out);
    Read recipe(int number, RecipeRead& out);
};

void RecipeServer::Impl::refuse(httplib::Response& res, int status, const char* reason)
{
    res.status = status;
    res.set_content(std::to_string(status) + ' ' + reason + '\n', kText);
    res.set_header("Connection", "close");
    closeAfterResponse = true;
}

template <class T>
Read RecipeServer::Impl::steadily(T& out, const std::function<Read(zelmora::RecipeFile&, T&, bool)>& read)
{
    if (changes) {
        // Read again while the editor changes the file; a change that rewrites the whole file
        // takes about a second.
        const auto deadline = Clock::now() + std::chrono::milliseconds(kChangeWaitMs);
        do {
            const quint64 before = changes->current();
            if (!zelmora::ChangeSequence::changing(before)) {
                T got;
                Read outcome = Read::Failed;
                {
                    zelmora::RecipeFile file;
                    if (openCounted(file, path))
                        outcome = read(file, got, false);
                }
                if (changes->current() == before) {
                    out = std::move(got);
                    return outcome;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (Clock::now() < deadline);
        return Read::Failed;
    }
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
        const FileLook before = lookAt(nativePath, journalPath);
        T first, second;
        Read outcome = Read::Failed;
        {
            zelmora::RecipeFile file;
            if (!openCounted(file, path))
                continue;
            outcome = read(file, first, false);
        }
        if (outcome == Read::Failed)
            continue;
        {
            zelmora::RecipeFile file;
            if (!openCounted(file, path) || read(file, second, true) != outcome || !(second == first))
                continue;
        }
        if (lookAt(nativePath, journalPath) == before) {
            out = std::move(first);
            return outcome;
        }
    }
    return Read::Failed;
}

Read RecipeServer::Impl::listPage(const QString& words, int page, ListPage& out)
{
    const zelmora::TextQuery query(words, zelmora::reading::spellingsOf);
    const bool search = !query.isEmpty();
    // The search scans the whole file before the page's reads and outside the editor's lock, so
    // a search never holds a store of the editor back; the names and kinds shown are read below
    // as every page's are, and hits past the count by then are left out.
    QList<int> all;
    if (search) {
        zelmora::RecipeFile file;
        if (!openCounted(file, path))
            return Read::Failed;
        const int count = file.recordCount();
        file.close();
        if (!zelmora::searchFile(
                path, count, query, [&](const zelmora::SearchHit& hit) { all.append(hit.number); }, {}, nullptr,
                zelmora::HitDetail::NameOnly))
            return Read::Failed;
    }
    ListRead got;
    const Read outcome = steadily<ListRead>(got, [&](zelmora::RecipeFile& file, ListRead& r, bool) {
        const int count = file.recordCount();
        r.count = count;
        if (search) {
            while (!all.isEmpty() && all.last() > count)
                all.removeLast();
            r.total = int(all.size());
        } else {
            r.total = count;
        }
        r.pageCount = qMax(1, (r.total + kRecipesPerPage - 1) / kRecipesPerPage);
        r.page = qBound(1, page, r.pageCount);
        const int from = (r.page - 1) * kRecipesPerPage;
        const int to = qMin(r.total, from + kRecipesPerPage);
        for (int i = from; i < to; ++i)
            r.numbers.append(search ? all[i] : i + 1);
        return readSlots(file, count, r.numbers, r.slots) ? Read::Done : Read::Failed;
    });
    if (outcome != Read::Done)
        return outcome;
    out.query = words;
    out.total = got.total;
    out.pageCount = got.pageCount;
    out.page = got.page;
    for (qsizetype i = 0; i < got.numbers.size(); ++i) {
        const zelmora::RecipeRecord rec =
            zelmora::decodeRecordTrimmed(got.slots.constData() + i * zelmora::RECORD_LENGTH, zelmora::RECORD_LENGTH);
        out.recipes.append({got.numbers[i], rec.DishName, zelmora::dishKindName(rec.DishKind)});
    }
    return Read::Done;
}

Read RecipeServer::Impl::recipe(int number, RecipeRead& out)
{
    return steadily<RecipeRead>(out, [&](zelmora::RecipeFile& file, RecipeRead& r, bool) {
        r.count = file.recordCount();
        if (number < 1 || number > r.count)
            return Read::NotFound;
        QByteArray slot;
        if (!readSlots(file, r.count, {number}, slot))
            return Read::Failed;
        r.recipe = zelmora::decodeRecord(slot.constData(), slot.size());
        return Read::Done;
    });
}

void RecipeServer::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    // Refusals first, each before the file is touched: oversized requests, then the secret,
    // then anything but a plain GET or HEAD.
    if (req.headers.size() > kMaxHeaders)
        return refuse(res, 431, "Request Header Fields Too Large");
    if (req.target.size() > kMaxTarget)
        return refuse(res, 414, "URI Too Long");
    const std::string& target = req.target;
    const std::size_t query = target.find('?');
    const std::string address = target.substr(0, query);
    const std::size_t slash = address.find('/', 1);
    if (address.empty() || address[0] != '/' || !sameSecret(address.substr(1, slash - 1), secret))
        return refuse(res, 403, "Forbidden");
    if (req.method != "GET" && req.method != "HEAD") {
        res.set_header("Allow", "GET, HEAD");
        return refuse(res, 405, "Method Not Allowed");
    }
    if (req.has_header("Transfer-Encoding") ||
        (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0"))
        return refuse(res, 413, "Content Too Large");

    // Below the secret: exactly the list, a recipe by number, and the two static files.
    const std::string rest = slash == std::string::npos ? std::string() : address.substr(slash);
    auto notFound = [&] {
        res.status = 404;
        const QByteArray page = renderNotFound();
        res.set_content(page.constData(), std::size_t(page.size()), kHtml);
    };
    auto failed = [&] {
        res.status = 503;
        res.set_content("503 Service Unavailable\n", kText);
    };
    if (rest.empty()) {
        // The secret without the slash: relative links need it.
        res.status = 302;
        res.set_header("Location", "/" + secret + "/");
        res.set_content("302 Found\n", kText);
        return;
    }
    if (rest == "/static/app.css") {
        const QByteArray css = styleSheet();
        res.set_content(css.constData(), std::size_t(css.size()), "text/css; charset=utf-8");
        return;
    }
    if (rest == "/static/app.js") {
        const QByteArray js = script();
        res.set_content(js.constData(), std::size_t(js.size()), "text/javascript; charset=utf-8");
        return;
    }
    if (rest == "/") {
        bool numeric = false;
        int page = QString::fromStdString(req.get_param_value("p")).toInt(&numeric);
        if (!numeric)
            page = 1;
        ListPage list;
        const Read outcome = listPage(QString::fromUtf8(req.get_param_value("q")).left(200), page, list);
        if (outcome != Read::Done)
            return failed();
        const QByteArray html = renderList(list);
        res.set_content(html.constData(), std::size_t(html.size()), kHtml);
        return;
    }
    static const std::string kRecipe = "/recipe/";
    if (rest.size() > kRecipe.size() && rest.size() <= kRecipe.size() + 6 &&
        rest.compare(0, kRecipe.size(), kRecipe) == 0 &&
        rest.find_first_not_of("0123456789", kRecipe.size()) == std::string::npos && rest[kRecipe.size()] != '0') {
        const int number = std::stoi(rest.substr(kRecipe.size()));
        RecipeRead got;
        switch (recipe(number, got)) {
        case Read::Done: {
            const QByteArray html = renderRecipe(number, got.recipe);
            res.set_content(html.constData(), std::size_t(html.size()), kHtml);
            return;
        }
        case Read::NotFound:
            return notFound();
        case Read::Failed:
            return failed();
        }
    }
    notFound();
}

RecipeServer::RecipeServer() : d(std::make_unique<Impl>()) {}

RecipeServer::~RecipeServer()
{
    stop();
}

bool RecipeServer::start(const QString& recipePath, const ServeOptions& options, zelmora::Error* error)
{
    stop();
    d = std::make_unique<Impl>();
    {
        zelmora::RecipeFile file;
        zelmora::Error openError;
        if (!file.openForReading(recipePath, &openError))
            return zelmora::fail(error, openError);
    }
    const QByteArray host = options.address.toLatin1();
    unsigned char probe[sizeof(in6_addr)];
    const bool v6 = ::inet_pton(AF_INET6, host.constData(), probe) == 1;
    if (!v6 && ::inet_pton(AF_INET, host.constData(), probe) != 1)
        return zelmora::fail(error, {zelmora::Error::Code::BadArgument, 0, {}, options.address});

    d->path = recipePath;
    char* real = ::realpath(QFile::encodeName(recipePath).constData(), nullptr);
    d->nativePath = real ? QByteArray(real) : QFile::encodeName(recipePath);
    std::free(real);
    d->journalPath = zelmora::Journal::pathFor(d->nativePath);
    d->changes = options.changes;
    QByteArray secret(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), secret.size() / 4);
    d->secret = secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    d->host = options.address;

    GuardedServer& s = d->server;
    // SO_REUSEADDR only: a port another program listens on is never shared.
    int listening = -1;
    s.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    s.new_task_queue = [] { return new BoundedPool; };
    s.set_keep_alive_max_count(kRequestsPerConnection);
    s.set_keep_alive_timeout(kIdleMs / 1000);
    s.set_read_timeout(kReadMs / 1000);
    s.set_write_timeout(kWriteMs / 1000);
    s.set_payload_max_length(0);
    httplib::Headers headers;
    for (const auto& header : kSecurityHeaders)
        headers.emplace(header[0], header[1]);
    s.set_default_headers(headers);
    Impl* impl = d.get();
    s.set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    // What cpp-httplib answers itself (a request it cannot parse): a short fixed text, and the
    // connection ends.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(std::to_string(res.status) + ' ' + reasonOf(res.status) + '\n', kText);
        res.set_header("Connection", "close");
        closeAfterResponse = true;
        return httplib::Server::HandlerResponse::Handled;
    }));

    int port = options.port;
    const bool bound =
        port == 0 ? (port = s.bind_to_any_port(host.toStdString())) > 0 : s.bind_to_port(host.toStdString(), port);
    if (!bound) {
        // cpp-httplib does not say why: a bind of our own on the same address does.
        int err = EADDRNOTAVAIL;
        const int probeSocket = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probeSocket >= 0) {
            sockaddr_storage a{};
            socklen_t len = 0;
            if (v6) {
                auto* in = reinterpret_cast<sockaddr_in6*>(&a);
                in->sin6_family = AF_INET6;
                in->sin6_port = htons(options.port);
                std::memcpy(&in->sin6_addr, probe, sizeof in->sin6_addr);
                len = sizeof *in;
            } else {
                auto* in = reinterpret_cast<sockaddr_in*>(&a);
                in->sin_family = AF_INET;
                in->sin_port = htons(options.port);
                std::memcpy(&in->sin_addr, probe, sizeof in->sin_addr);
                len = sizeof *in;
            }
            if (::bind(probeSocket, reinterpret_cast<sockaddr*>(&a), len) != 0)
                err = errno;
            ::close(probeSocket);
        }
        d = std::make_unique<Impl>();
        return zelmora::fail(error,
                             {zelmora::Error::Code::OpenFailed,
                              err,
                              {},
                              options.port ? listenAddressText(options.address, options.port) : options.address});
    }
    d->port = quint16(port);
    // cpp-httplib listens with a backlog of 5: a burst of phones (or a flood) would wait for
    // the client's connect to be retried. A longer backlog lets the pool answer or refuse them.
    ::listen(listening, kBacklog);
    d->thread = std::thread([impl] {
        servingBehindTheProgram();
        impl->server.listen_after_bind();
        impl->ended = true;
    });
    // stop() only stops a server already listening: wait for it to begin.
    while (!s.is_running() && !d->ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (d->ended) {
        d->thread.join();
        d = std::make_unique<Impl>();
        return zelmora::fail(error, {zelmora::Error::Code::OpenFailed, 0, {}, options.address});
    }
    return true;
}

void RecipeServer::stop()
{
    if (!d || !d->thread.joinable())
        return;
    d->server.stopping = true;
    d->server.stop();
    d->server.shutAll();
    d->thread.join();
    d->port = 0;
}

bool RecipeServer::isRunning() const
{
    return d && d->thread.joinable() && d->port != 0;
}

QString RecipeServer::pageAddress() const
{
    if (!isRunning())
        return {};
    QString host = d->host;
    if (host == QLatin1String("0.0.0.0") || host == QLatin1String("::")) {
        host = localNetworkAddress();
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1");
    }
    return QStringLiteral("http://%1/%2/").arg(listenAddressText(host, d->port), QString::fromStdString(d->secret));
}

QString RecipeServer::listenAddress() const
{
    return isRunning() ? listenAddressText(d->host, d->port) : QString();
}

QString localNetworkAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    QString found;
    for (ifaddrs* i = list; i && found.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text))
            found = QString::fromLatin1(text);
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace phoneview
