#include "store/file_copy.h"

#include "store/fileio.h"
#include "store/recipe_file.h"
#include "store/safe_replace.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora
{
namespace
{

using CopyError = FileCopyResult::Error;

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
};

FileCopyResult failed(CopyError error, int err)
{
    return {error, err};
}

FileCopyResult writeFailed(int err)
{
    return failed(isSpaceError(err) ? CopyError::DiskFull : CopyError::TargetUnwritable, err);
}

} // namespace

FileCopyResult copyRecipeFile(const QString& from, const QString& to)
{
    if (!RecipeFile::finishInterruptedChanges(from))
        return failed(CopyError::SourceUnreadable, 0);

    // O_NONBLOCK so that a FIFO cannot hang the program before the check below.
    Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat source;
    if (in.fd < 0 || ::fstat(in.fd, &source) != 0)
        return failed(CopyError::SourceUnreadable, errno);
    if (!S_ISREG(source.st_mode))
        return failed(CopyError::SourceUnreadable, S_ISDIR(source.st_mode) ? EISDIR : EINVAL);
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

    SafeReplace replace(to);
    if (!replace.begin())
        return failed(replace.error() == SafeReplace::Error::FolderUnwritable ? CopyError::FolderUnwritable
                                                                              : CopyError::TargetUnwritable,
                      replace.systemError());
    // The editor holds the file it has open with this lock; keep it while replacing the file,
    // so that no editor opens the old file in between.
    Fd lock;
    if (replace.targetExists()) {
        lock.fd = ::open(QFile::encodeName(replace.target()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return failed(CopyError::TargetInUse, EWOULDBLOCK);
    }

    qint64 copied = 0;
    switch (copyBytes(in.fd, 0, replace.fd(), 0, -1, &copied)) {
    case CopyFault::None:
        break;
    case CopyFault::Read:
        return failed(CopyError::SourceUnreadable, errno);
    case CopyFault::Write:
        return writeFailed(errno);
    }
    if (!replace.commit())
        return writeFailed(replace.systemError());
    return {};
}

} // namespace zelmora
