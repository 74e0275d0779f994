#include "safe_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora
{

namespace
{

bool isFolderFault(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

} // namespace

SafeReplace::SafeReplace(const QString& target) : target_(target)
{
    const QFileInfo info(target);
    if (info.isSymLink() && info.exists())
        target_ = info.canonicalFilePath();
    else if (!target.isEmpty())
        target_ = info.absoluteFilePath();
    targetName_ = QFile::encodeName(target_);
}

SafeReplace::~SafeReplace()
{
    discard();
}

QString SafeReplace::folder() const
{
    return QFileInfo(target_).absolutePath();
}

QString SafeReplace::temporaryPath() const
{
    return QFile::decodeName(tempName_);
}

QString SafeReplace::errorString() const
{
    return errno_ ? QString::fromLocal8Bit(std::strerror(errno_)) : QString();
}

bool SafeReplace::fail(Error e, int errnum)
{
    error_ = e;
    errno_ = errnum;
    return false;
}

bool SafeReplace::begin()
{
    discard();
    struct stat old;
    exists_ = ::stat(targetName_.constData(), &old) == 0;
    if (exists_) {
        if (S_ISDIR(old.st_mode))
            return fail(Error::NotAFile, EISDIR);
        if (!S_ISREG(old.st_mode))
            return fail(Error::NotAFile, EINVAL);
        // Renaming would replace a file its permissions keep from being written.
        if (::faccessat(AT_FDCWD, targetName_.constData(), W_OK, AT_EACCESS) != 0)
            return fail(Error::TargetReadOnly, errno);
        ownerUid_ = old.st_uid;
        ownerGid_ = old.st_gid;
        mode_ = old.st_mode & 07777;
    }

    // A fixed short prefix and a random part: fits beside a target of any name length.
    const QByteArray prefix = QFile::encodeName(folder()) + "/.zelmora-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36) + QByteArrayLiteral(".tmp");
        // Mode 0666 less the umask, as any new file; commit() gives it the old target's mode.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tempName_ = name;
            error_ = Error::None;
            errno_ = 0;
            return true;
        }
        if (errno != EEXIST)
            return fail(isFolderFault(errno) ? Error::FolderUnwritable : Error::WriteFailed, errno);
    }
    return fail(Error::WriteFailed, EEXIST);
}

bool SafeReplace::commit()
{
    if (fd_ < 0)
        return fail(Error::WriteFailed, EBADF);
    if (exists_) {
        // Only root may give a file away; a user may still give it a group of theirs.
        if (::fchown(fd_, ownerUid_, ownerGid_) != 0)
            (void)::fchown(fd_, uid_t(-1), ownerGid_);
        // After the owner: a change of owner clears the set-id bits.
        if (::fchmod(fd_, mode_) != 0) {
            const int err = errno;
            discard();
            return fail(Error::WriteFailed, err);
        }
    }
    if (::fsync(fd_) != 0) {
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName_.constData());
        tempName_.clear();
        return fail(Error::WriteFailed, err);
    }
    if (::rename(tempName_.constData(), targetName_.constData()) != 0) {
        const int err = errno;
        ::unlink(tempName_.constData());
        tempName_.clear();
        return fail(Error::WriteFailed, err);
    }
    tempName_.clear();
    // Make the rename itself last; the new file is complete either way.
    const int dir = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    error_ = Error::None;
    errno_ = 0;
    return true;
}

void SafeReplace::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        tempName_.clear();
    }
}

} // namespace zelmora
