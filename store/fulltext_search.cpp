#include "store/fulltext.h"

#include "store/fileio.h"
#include "store/recipe_record.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace zelmora
{
namespace
{

// More threads than this gain nothing: the reads from the page cache share one memory bus.
constexpr int kMaxSearchThreads = 4;

} // namespace

bool searchFile(const QString& path, int count, const TextQuery& query,
                const std::function<void(const SearchHit&)>& found, std::stop_token stop, Error* error,
                HitDetail detail)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, {Error::Code::OpenFailed, errno, path});
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Blocks of about 0.5 MB stay in the processor's cache between the read and the scan.
    // Each core reads and scans blocks of its own; the hits are handed on block by block, in
    // recipe order.
    constexpr int kBlockSlots = 32;
    const int blocks = query.isEmpty() ? 0 : (qMax(count, 0) + kBlockSlots - 1) / kBlockSlots;
    std::atomic<int> nextBlock{0};
    std::atomic<int> readError{0};
    // A file read from the disk is read in order, in large pieces, by a thread of its own
    // (through a descriptor of its own, so the kernel sees one sequential reader), ahead of
    // the scan; the scan waits for it and then reads its blocks from the page cache.
    std::once_flag fromDisk;
    std::jthread reader;
    const qint64 fileEnd = (qint64(qMax(count, 0)) + 1) * RECORD_LENGTH;
    std::atomic<qint64> readUpTo{0};
    const QByteArray encodedPath = QFile::encodeName(path);
    auto readAhead = [&, fileEnd](qint64 from) {
        const int own = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
        if (own >= 0) {
            ::posix_fadvise(own, 0, 0, POSIX_FADV_SEQUENTIAL);
            constexpr size_t kPiece = size_t(4) << 20;
            auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
            while (from < fileEnd && !stop.stop_requested() && readError.load() == 0) {
                const ssize_t r = ::pread(own, piece.get(), size_t(qMin<qint64>(kPiece, fileEnd - from)), off_t(from));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break; // the scan's own reads meet the end or report the failure
                from += r;
                readUpTo.store(from);
                readUpTo.notify_all();
            }
            ::close(own);
        }
        readUpTo.store(fileEnd);
        readUpTo.notify_all();
    };
    std::mutex handOver;
    std::map<int, std::vector<SearchHit>> waiting;
    int nextToHand = 0;

    auto work = [&] {
        auto buf = std::make_unique_for_overwrite<char[]>(size_t(kBlockSlots) * RECORD_LENGTH);
        SearchHit hit;
        while (!stop.stop_requested() && readError.load() == 0) {
            const int block = nextBlock++;
            if (block >= blocks)
                return;
            const int first = block * kBlockSlots + 1;
            const int slotCount = qMin(kBlockSlots, count - first + 1);
            const qint64 want = qint64(slotCount) * RECORD_LENGTH;
            const qint64 offset = qint64(first) * RECORD_LENGTH;
            // A block in the page cache comes at once; one that is not starts the reader.
            struct iovec whole = {buf.get(), size_t(want)};
            qint64 got = qMax<qint64>(0, ::preadv2(fd, &whole, 1, off_t(offset), RWF_NOWAIT));
            if (got < want) {
                std::call_once(fromDisk, [&] { reader = std::jthread(readAhead, offset); });
                for (qint64 done = readUpTo.load(); done < offset + want; done = readUpTo.load())
                    readUpTo.wait(done);
            }
            while (got < want) {
                const ssize_t r = ::pread(fd, buf.get() + got, size_t(want - got), off_t(offset + got));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0) {
                    readError = errno;
                    return;
                }
                if (r == 0)
                    break; // the file ends here: the recipes after it hold no text
                got += r;
            }
            std::vector<SearchHit> hits;
            for (int i = 0; i < slotCount && qint64(i) * RECORD_LENGTH < got; ++i) {
                const qint64 len = qMin<qint64>(RECORD_LENGTH, got - qint64(i) * RECORD_LENGTH);
                if (query.matches(buf.get() + qint64(i) * RECORD_LENGTH, qsizetype(len), &hit, detail)) {
                    hit.number = first + i;
                    hits.push_back(hit);
                }
            }
            const std::lock_guard lock(handOver);
            waiting.emplace(block, std::move(hits));
            for (auto it = waiting.begin(); it != waiting.end() && it->first == nextToHand; it = waiting.erase(it)) {
                if (stop.stop_requested())
                    return;
                for (const SearchHit& h : it->second)
                    found(h);
                ++nextToHand;
            }
        }
    };
    const int helpers = std::min({int(std::thread::hardware_concurrency()), kMaxSearchThreads, blocks}) - 1;
    std::vector<std::jthread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    threads.clear();         // joins
    reader = std::jthread(); // joins
    ::close(fd);
    if (readError.load() != 0)
        return fail(error, {Error::Code::ReadFailed, readError.load(), path});
    return true;
}

bool readHitDetail(const QString& path, int number, const TextQuery& query, SearchHit* hit, Error* error)
{
    if (number < 1)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(error, {Error::Code::OpenFailed, errno, path});
    QByteArray slot(RECORD_LENGTH, Qt::Uninitialized);
    qint64 got = 0;
    const bool read = readFully(fd, slot.data(), RECORD_LENGTH, qint64(number) * RECORD_LENGTH, &got);
    const int err = errno;
    ::close(fd);
    if (!read)
        return fail(error, {Error::Code::ReadFailed, err, path});
    if (!query.matches(slot.constData(), qsizetype(got), hit, HitDetail::Snippet))
        return false;
    hit->number = number;
    return true;
}

} // namespace zelmora
