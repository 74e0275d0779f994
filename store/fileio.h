#pragma once

#include <cerrno>
#include <sys/types.h>

#include <QtGlobal>

namespace zelmora
{

// Which file an open descriptor refers to, lasting across reboots: its inode and birth time.
struct FileId {
    quint64 inode = 0;
    qint64 bornSec = 0;
    quint32 bornNsec = 0;
    bool operator==(const FileId&) const = default;
};

// The calls through which the store changes files and folders. Tests replace them to record
// every write and flush (the power-cut simulator) or to make one fail; reads go to the system.
class FileIo
{
public:
    virtual ~FileIo() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual int close(int fd);
    virtual ssize_t pwrite(int fd, const void* buf, size_t len, off_t offset);
    // Copies up to len bytes between two open files inside the kernel; returns the number of
    // bytes copied (0 at the end of in), or -1 (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP where the
    // kernel cannot copy between these files: copyBytes() then goes through a buffer).
    virtual ssize_t copyRange(int in, off_t inOffset, int out, off_t outOffset, size_t len);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    virtual int fdatasync(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    // Flushes a folder, so that names created, renamed or removed in it survive a power cut.
    virtual int syncFolder(const char* path);
    virtual FileId fileId(int fd);
};

struct Error;

// The system's read and write, going on after interrupted and short transfers. Like the calls
// they loop over, they report a failure as the system does: false, with errno saying why.
// Reads len bytes at offset; *got is what was read: less than len only where the file ends.
bool readFully(int fd, char* buf, qint64 len, qint64 offset, qint64* got);
// Writes len bytes at offset through fileIo().
bool writeFully(int fd, const char* buf, qint64 len, qint64 offset);

// A write that failed for want of room: the disk, the user's quota or the file-size limit.
inline bool isSpaceError(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Copies len bytes (or, with len < 0, everything up to the end of in) from in at inOffset to
// out at outOffset through fileIo(): inside the kernel where it can, through a buffer where
// it cannot. *copied is the number of bytes copied. On failure error says which side failed
// (ReadFailed: in, WriteFailed: out) and the system's reason.
bool copyBytes(int in, qint64 inOffset, int out, qint64 outOffset, qint64 len, qint64* copied, Error* error);

// The layer in use: the system's, unless a test set another.
FileIo& fileIo();
// Installs io for the whole program (nullptr: the system's again).
void setFileIo(FileIo* io);

} // namespace zelmora
