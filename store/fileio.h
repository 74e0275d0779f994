#pragma once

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
    // Copies len bytes between two open files inside the kernel where it can; returns the
    // number of bytes copied (less at the end of in), or -1.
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

// The layer in use: the system's, unless a test set another.
FileIo& fileIo();
// Installs io for the whole program (nullptr: the system's again).
void setFileIo(FileIo* io);

} // namespace zelmora
