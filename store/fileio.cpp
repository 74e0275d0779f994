#include "fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora
{
namespace
{
FileIo systemIo;
FileIo* current = &systemIo;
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
    size_t done = 0;
    while (done < len) {
        loff_t from = inOffset + off_t(done);
        loff_t to = outOffset + off_t(done);
        const ssize_t n = ::copy_file_range(in, &from, out, &to, len - done, 0);
        if (n == 0)
            break;
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (done > 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return -1;
        // Not between these files: through a buffer.
        char buf[1 << 16];
        while (done < len) {
            const size_t want = len - done < sizeof buf ? len - done : sizeof buf;
            const ssize_t got = ::pread(in, buf, want, inOffset + off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got < 0 ? -1 : ssize_t(done);
            for (ssize_t put = 0; put < got;) {
                const ssize_t w = this->pwrite(out, buf + put, size_t(got - put), outOffset + off_t(done) + put);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return -1;
                put += w;
            }
            done += size_t(got);
        }
    }
    return ssize_t(done);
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

FileIo& fileIo()
{
    return *current;
}

void setFileIo(FileIo* io)
{
    current = io ? io : &systemIo;
}

} // namespace zelmora
