#include "recipe_file.h"

#include "cp932.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zelmora
{
namespace
{

// Deleting moves everything after the recipe in blocks of this size, not slot by slot.
constexpr qint64 kMoveBlock = 8 * 1024 * 1024;
// The name list reads uncached parts of the file in blocks of this size: large enough for
// read-ahead, small enough not to weigh on the editor's memory.
constexpr qint64 kNameBlock = 1024 * 1024;
// Whole-file reads go in blocks of this many slots (about 4 MB).
constexpr int kReadSlots = 278;

qint64 slotOffset(int slot)
{
    return qint64(slot - 1) * RECORD_LENGTH;
}

bool preadAll(int fd, char* buf, qint64 len, qint64 offset, qint64* got)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t r = ::pread(fd, buf + done, size_t(len - done), offset + done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break; // end of file
        done += r;
    }
    *got = done;
    return true;
}

bool pwriteAll(int fd, const char* buf, qint64 len, qint64 offset)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t r = ::pwrite(fd, buf + done, size_t(len - done), offset + done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += r;
    }
    return true;
}

// Fills the bytes from..to of a file that ends at from with what a reader shows there: the
// header slot's missing bytes as zeros, a recipe slot's as a blank recipe (texts of spaces,
// kind 0, stamps of day 0).
bool fillGap(int fd, qint64 from, qint64 to)
{
    static const QByteArray blank = [] {
        QByteArray slot(RECORD_LENGTH, '\0');
        encodeRecord(RecipeRecord{}, slot.data());
        return slot;
    }();
    static const QByteArray zeros(RECORD_LENGTH, '\0');
    while (from < to) {
        const qint64 within = from % RECORD_LENGTH;
        const qint64 len = qMin<qint64>(RECORD_LENGTH - within, to - from);
        const QByteArray& pattern = from < RECORD_LENGTH ? zeros : blank;
        if (!pwriteAll(fd, pattern.constData() + within, len, from))
            return false;
        from += len;
    }
    return true;
}

qint64 fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

} // namespace

RecipeFile::~RecipeFile()
{
    close();
}

bool RecipeFile::fail(Error e, int errnum)
{
    error_ = e;
    errorString_ = errnum ? QString::fromLocal8Bit(std::strerror(errnum)) : QString();
    return false;
}

bool RecipeFile::open(const QString& path)
{
    return openPath(path, false);
}

bool RecipeFile::openForReading(const QString& path)
{
    return openPath(path, true);
}

bool RecipeFile::openPath(const QString& path, bool forReading)
{
    close();
    count_ = headerCount_ = 0;
    readOnly_ = forReading;
    path_ = path;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return fail(Error::OpenFailed, ENOENT);

    int fd = forReading ? ::open(native.constData(), O_RDONLY | O_CLOEXEC)
                        : ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (!forReading && fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        readOnly_ = fd >= 0;
    }
    if (fd < 0)
        return fail(Error::OpenFailed, errno);

    struct stat st {
    };
    int err = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // Reading alone takes no lock; where the file system cannot lock at all, the file is
    // still opened, unlocked.
    else if (!forReading && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        err = EWOULDBLOCK;
    if (err) {
        ::close(fd);
        readOnly_ = false;
        return fail(err == EWOULDBLOCK ? Error::Locked : Error::OpenFailed, err);
    }
    fd_ = fd;
    return loadHeader(st.st_size);
}

bool RecipeFile::loadHeader(qint64 fileSize)
{
    if (fileSize >= 2) {
        char header[2];
        qint64 got = 0;
        if (!preadAll(fd_, header, 2, 0, &got) || got != 2) {
            const int err = errno;
            close();
            return fail(Error::ReadFailed, err);
        }
        headerCount_ = qFromLittleEndian<qint16>(header);
        // A negative count reads as an empty file; recipe numbers stop at MAX_RECORDS.
        count_ = qBound(0, headerCount_, MAX_RECORDS);
    }
    countWritten_ = count_;
    error_ = Error::None;
    return true;
}

qint64 RecipeFile::size() const
{
    return isOpen() ? fileSize(fd_) : -1;
}

bool RecipeFile::readSlot(int slot, char* buf, qsizetype* got)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    qint64 n = 0;
    if (!preadAll(fd_, buf, RECORD_LENGTH, slotOffset(slot), &n))
        return fail(Error::ReadFailed, errno);
    *got = qsizetype(n);
    return true;
}

bool RecipeFile::readRecord(int n, RecipeRecord& rec)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    n = qMax(n, 1);
    n = qMin(n, count_);
    if (n < 1) {
        rec = RecipeRecord{};
        return true;
    }
    auto buf = std::make_unique<char[]>(RECORD_LENGTH);
    qsizetype got = 0;
    if (!readSlot(n + 1, buf.get(), &got))
        return false;
    rec = decodeRecord(buf.get(), got);
    return true;
}

bool RecipeFile::writeRecord(int n, const RecipeRecord& rec, EncodeReport* report)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    n = qMax(n, 1);
    const bool append = n > count_;
    if (append) {
        if (count_ >= MAX_RECORDS)
            return fail(Error::Full);
        n = count_ + 1;
    }
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);

    auto buf = std::make_unique<char[]>(RECORD_LENGTH);
    encodeRecord(rec, buf.get(), report);
    const qint64 sizeBefore = fileSize(fd_);
    // A count that points past the end of the file: the slots in between become the blank
    // recipes they read as, not runs of zero bytes.
    const bool gapFilled =
        sizeBefore < 0 || sizeBefore >= slotOffset(n + 1) || fillGap(fd_, sizeBefore, slotOffset(n + 1));
    if (!gapFilled || !pwriteAll(fd_, buf.get(), RECORD_LENGTH, slotOffset(n + 1))) {
        const int err = errno;
        // A write that got partway past the old end must not leave a torn slot behind.
        if (sizeBefore >= 0 && fileSize(fd_) > sizeBefore)
            (void)::ftruncate(fd_, sizeBefore);
        return fail(Error::WriteFailed, err);
    }
    if (append)
        ++count_;
    error_ = Error::None;
    return true;
}

bool RecipeFile::deleteRecord(int n)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    if (count_ <= 0 || n < 1 || n > count_)
        return true;
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);

    // Slots n + 2 … count + 1 move one slot down; the file may end inside the last one.
    const qint64 size = fileSize(fd_);
    const qint64 from = slotOffset(n + 2);
    const qint64 end = qMin(slotOffset(count_ + 2), size);
    if (end > from) {
        const qint64 block = qMin(kMoveBlock, end - from);
        auto buf = std::make_unique<char[]>(size_t(block));
        for (qint64 pos = from; pos < end; pos += block) {
            const qint64 len = qMin(block, end - pos);
            qint64 got = 0;
            if (!preadAll(fd_, buf.get(), len, pos, &got))
                return fail(Error::ReadFailed, errno);
            if (!pwriteAll(fd_, buf.get(), got, pos - RECORD_LENGTH))
                return fail(Error::WriteFailed, errno);
        }
        // A last slot cut short by the end of the file moved down only in part: end the file
        // where it now ends, so the rest of that slot reads as padding, not as the old recipe.
        if (end < slotOffset(count_ + 2) && ::ftruncate(fd_, end - RECORD_LENGTH) != 0)
            return fail(Error::WriteFailed, errno);
    }
    --count_;
    error_ = Error::None;
    return true;
}

bool RecipeFile::forEachDishName(int first, int last, const std::function<void(int, const QString&)>& visit)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    first = qMax(first, 1);
    last = qMin(last, count_);
    if (first > last)
        return true;
    // From the page cache, 40-byte reads are cheapest. Names that are not cached yet come
    // from large sequential reads instead: one small read per slot would defeat read-ahead
    // and be many times slower on a cold file.
    const qint64 end = slotOffset(last + 2);
    std::unique_ptr<char[]> block;
    qint64 blockStart = 0;
    qint64 blockLen = 0;
    char name[field::DishNameWidth];
    QString decoded;
    for (int n = first; n <= last; ++n) {
        const qint64 at = slotOffset(n + 1);
        qint64 got = 0;
        if (at >= blockStart && at + qint64(sizeof name) <= blockStart + blockLen) {
            std::memcpy(name, block.get() + (at - blockStart), sizeof name);
            got = sizeof name;
        } else {
            struct iovec iov = {name, sizeof name};
            const ssize_t r = ::preadv2(fd_, &iov, 1, at, RWF_NOWAIT);
            if (r == ssize_t(sizeof name)) {
                got = r;
            } else if (r < 0 && errno == EAGAIN) {
                if (!block)
                    block = std::make_unique<char[]>(size_t(kNameBlock));
                if (!preadAll(fd_, block.get(), qMin(kNameBlock, end - at), at, &blockLen))
                    return fail(Error::ReadFailed, errno);
                blockStart = at;
                got = qMin<qint64>(blockLen, sizeof name);
                std::memcpy(name, block.get(), size_t(got));
            } else if (!preadAll(fd_, name, sizeof name, at, &got)) {
                return fail(Error::ReadFailed, errno);
            }
        }
        if (got == qint64(sizeof name))
            cp932::decodeInto(decoded, name, got); // no allocation per name
        else
            decoded = decodeDishName(name, got);
        visit(n, decoded);
    }
    error_ = Error::None;
    return true;
}

bool RecipeFile::forEachSlot(int first, int last, const std::function<void(int, const char*, qsizetype)>& visit)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    first = qMax(first, 1);
    if (first > last)
        return true;
    const qint64 size = fileSize(fd_);
    if (size < 0)
        return fail(Error::ReadFailed, errno);
    // Never read past the end: a huge last means "to the end of the file".
    const qint64 slotsInFile = (size + RECORD_LENGTH - 1) / RECORD_LENGTH;
    last = int(qMin<qint64>(last, slotsInFile));
    if (first > last)
        return true;
    const int blockSlots = qMin(kReadSlots, last - first + 1);
    auto buf = std::make_unique<char[]>(size_t(blockSlots) * RECORD_LENGTH);
    for (int slot = first; slot <= last; slot += blockSlots) {
        const int n = qMin(blockSlots, last - slot + 1);
        qint64 got = 0;
        if (!preadAll(fd_, buf.get(), qint64(n) * RECORD_LENGTH, slotOffset(slot), &got))
            return fail(Error::ReadFailed, errno);
        for (int i = 0; i < n && qint64(i) * RECORD_LENGTH < got; ++i) {
            const qint64 len = qMin<qint64>(RECORD_LENGTH, got - qint64(i) * RECORD_LENGTH);
            visit(slot + i, buf.get() + qint64(i) * RECORD_LENGTH, qsizetype(len));
        }
        if (got < qint64(n) * RECORD_LENGTH)
            break; // the file ended (it shrank while being read)
    }
    error_ = Error::None;
    return true;
}

bool RecipeFile::writeHeader()
{
    if (!isOpen())
        return fail(Error::NotOpen);
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);
    // The header is left as found while the count has not changed: a count the file held
    // that is out of range (negative, past the limit, a file shorter than a header) stays.
    if (count_ != countWritten_) {
        char header[2];
        qToLittleEndian<qint16>(qint16(count_), header);
        if (!pwriteAll(fd_, header, 2, 0))
            return fail(Error::WriteFailed, errno);
    }
    if (::fsync(fd_) != 0)
        return fail(Error::WriteFailed, errno);
    countWritten_ = count_;
    error_ = Error::None;
    return true;
}

bool RecipeFile::commit()
{
    // A file opened for reading only cannot have changed: nothing to write.
    if (readOnly_)
        return close();
    const bool ok = writeHeader();
    const Error e = error_;
    const QString s = errorString_;
    const bool closed = close();
    if (!ok) {
        error_ = e;
        errorString_ = s;
        return false;
    }
    return closed;
}

bool RecipeFile::close()
{
    if (fd_ < 0)
        return true;
    bool ok = true;
    if (!readOnly_ && ::fsync(fd_) != 0)
        ok = fail(Error::WriteFailed, errno);
    ::close(fd_); // releases the lock
    fd_ = -1;
    readOnly_ = false;
    return ok;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zelmora
