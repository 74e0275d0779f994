#include "store/fileio.h"

#include "store/error.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora
{
namespace
{
FileIo systemIo;
FileIo* current = &systemIo;

// Fills error with code and the errno of the call that failed.
bool failed(Error* error, Error::Code code)
{
    return fail(error, {code, errno});
}
} // namespace

int FileIo::open(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

int FileIo::close(int fd)
{
    return ::close(fd);
}

ssize_t FileIo::pwrite(int fd, const void* buf, size_t len, off_t offset)
{
    return ::pwrite(fd, buf, len, offset);
}

ssize_t FileIo::copyRange(int in, off_t inOffset, int out, off_t outOffset, size_t len)
{
    loff_t from = inOffset;
    loff_t to = outOffset;
    return ::copy_file_range(in, &from, out, &to, len, 0);
}

int FileIo::ftruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

int FileIo::fsync(int fd)
{
    return ::fsync(fd);
}

int FileIo::fdatasync(int fd)
{
    return ::fdatasync(fd);
}

int FileIo::rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int FileIo::unlink(const char* path)
{
    return ::unlink(path);
}

int FileIo::syncFolder(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int r = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    errno = err;
    return r;
}

FileId FileIo::fileId(int fd)
{
    FileId id;
    struct statx sx {
    };
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) == 0) {
        id.inode = sx.stx_ino;
        if (sx.stx_mask & STATX_BTIME) {
            id.bornSec = sx.stx_btime.tv_sec;
            id.bornNsec = sx.stx_btime.tv_nsec;
        }
    }
    return id;
}

bool readFully(int fd, char* buf, qint64 len, qint64 offset, qint64* got)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t r = ::pread(fd, buf + done, size_t(len - done), offset + done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            *got = done;
            return false;
        }
        if (r == 0)
            break;
        done += r;
    }
    *got = done;
    return true;
}

bool writeFully(int fd, const char* buf, qint64 len, qint64 offset)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t r = fileIo().pwrite(fd, buf + done, size_t(len - done), offset + done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += r;
    }
    return true;
}

bool copyBytes(int in, qint64 inOffset, int out, qint64 outOffset, qint64 len, qint64* copied, Error* error)
{
    const qint64 want = len < 0 ? std::numeric_limits<qint64>::max() : len;
    qint64 done = 0;
    *copied = 0;
    // Inside the kernel first: no copy through user space, and shared blocks where the file
    // system can. Every piece is handed to the disk as soon as it is copied (a hint: the
    // caller's flush still makes it durable), so the writing overlaps the copying.
    constexpr qint64 kPiece = qint64(32) << 20;
    while (done < want) {
        const ssize_t n = fileIo().copyRange(in, off_t(inOffset + done), out, off_t(outOffset + done),
                                             size_t(qMin(want - done, kPiece)));
        if (n > 0) {
            (void)::sync_file_range(out, off_t(outOffset + done), off_t(n), SYNC_FILE_RANGE_WRITE);
            done += n;
            *copied = done;
            continue;
        }
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM &&
            errno != ETXTBSY)
            return failed(error, Error::Code::WriteFailed);
        break;
    }
    // The kernel cannot copy between these files: through a buffer.
    constexpr qint64 kChunk = qint64(1) << 20;
    std::unique_ptr<char[]> buf;
    while (done < want) {
        if (!buf)
            buf.reset(new char[kChunk]);
        qint64 got = 0;
        if (!readFully(in, buf.get(), qMin(kChunk, want - done), inOffset + done, &got))
            return failed(error, Error::Code::ReadFailed);
        if (got == 0)
            break;
        if (!writeFully(out, buf.get(), got, outOffset + done))
            return failed(error, Error::Code::WriteFailed);
        done += got;
        *copied = done;
    }
    return true;
}

FileIo& fileIo()
{
    return *current;
}

void setFileIo(FileIo* io)
{
    current = io ? io : &systemIo;
}

} // namespace zelmora
