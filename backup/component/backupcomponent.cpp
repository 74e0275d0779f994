#include "backupcomponent.h"

#include "backup_api.h"
#include "recipe_file.h"
#include "safe_replace.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backupapi;

namespace
{

// Closes its descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close()
    {
        const int f = fd;
        fd = -1;
        return f < 0 || ::close(f) == 0;
    }
};

bool isSpaceError(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Large transfers keep the copy close to what cp takes.
constexpr size_t ChunkSize = size_t(1) << 20;

enum class CopyStep { Done, ReadFailed, WriteFailed };

// Copies everything from the current offset of in to out. The kernel copies by itself
// where it can; otherwise read/write with a large buffer.
CopyStep copyAll(int in, int out, int* err)
{
    bool kernelCopy = true;
    bool copiedAny = false;
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return CopyStep::Done;
        if (n > 0) {
            copiedAny = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        // Not supported between these files: fall back, unless half of it went already.
        if (!copiedAny && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                           errno == EPERM || errno == ETXTBSY)) {
            kernelCopy = false;
            break;
        }
        *err = errno;
        return CopyStep::WriteFailed;
    }

    std::unique_ptr<char[]> buffer(new char[ChunkSize]);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), ChunkSize);
        if (got == 0)
            return CopyStep::Done;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return CopyStep::ReadFailed;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                *err = errno;
                return CopyStep::WriteFailed;
            }
            done += put;
        }
    }
}

} // namespace

BackupComponent::BackupComponent(QObject* parent) : QObject(parent) {}

void BackupComponent::MakeBackup()
{
    copy(backupFrom_, backupTo_);
}

void BackupComponent::RestoreBackup()
{
    copy(restoreFrom_, restoreTo_);
}

bool BackupComponent::fail(int code, const QString& path, int errnum)
{
    failure_ = code;
    failedPath_ = path;
    systemError_ = errnum ? QString::fromLocal8Bit(std::strerror(errnum)) : QString();
    return false;
}

bool BackupComponent::copy(const QVariant& fromValue, const QVariant& toValue)
{
    const QString from = fromValue.toString();
    const QString to = toValue.toString();
    if (from.isEmpty())
        return fail(NoSource, from, 0);
    if (to.isEmpty())
        return fail(NoTarget, to, 0);

    // A recipe file whose editor a power cut interrupted has changes only in its journal:
    // they are finished first (as the editor does on opening), so no half-done file is copied.
    if (!zelmora::RecipeFile::finishInterruptedChanges(from))
        return fail(SourceUnreadable, from, 0);

    // O_NONBLOCK so that a FIFO cannot hang the program before the check below.
    Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat source;
    if (in.fd < 0)
        return fail(SourceUnreadable, from, errno);
    if (::fstat(in.fd, &source) != 0)
        return fail(SourceUnreadable, from, errno);
    if (!S_ISREG(source.st_mode))
        return fail(SourceUnreadable, from, S_ISDIR(source.st_mode) ? EISDIR : EINVAL);
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

    zelmora::SafeReplace replace(to);
    if (!replace.begin()) {
        switch (replace.error()) {
        case zelmora::SafeReplace::Error::FolderUnwritable:
            return fail(FolderUnwritable, to, replace.systemError());
        default:
            return fail(TargetUnwritable, to, replace.systemError());
        }
    }
    // The editor holds the file it has open with this lock; keep it while replacing the file,
    // so that no editor opens the old file in between.
    Fd lock;
    if (replace.targetExists()) {
        lock.fd = ::open(QFile::encodeName(replace.target()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return fail(TargetInUse, to, EWOULDBLOCK);
    }

    int err = 0;
    switch (copyAll(in.fd, replace.fd(), &err)) {
    case CopyStep::Done:
        break;
    case CopyStep::ReadFailed:
        return fail(SourceUnreadable, from, err);
    case CopyStep::WriteFailed:
        return fail(isSpaceError(err) ? DiskFull : TargetUnwritable, to, err);
    }
    if (!replace.commit()) {
        err = replace.systemError();
        return fail(isSpaceError(err) ? DiskFull : TargetUnwritable, to, err);
    }

    failure_ = None;
    failedPath_.clear();
    systemError_.clear();
    return true;
}
