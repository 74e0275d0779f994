#include "store/source_file.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora
{
namespace
{

SourceBytes failed(SourceBytes::Error error, int err)
{
    SourceBytes s;
    s.error = error;
    s.reason = QString::fromLocal8Bit(std::strerror(err));
    return s;
}

SourceBytes tooLarge(qint64 size)
{
    SourceBytes s;
    s.error = SourceBytes::Error::TooLarge;
    s.size = size;
    return s;
}

// Reads fd to its end into bytes, stopping once more than maxBytes came in. sizeHint is the
// file's size, so that a file read whole takes one buffer and one read.
bool readAllOf(int fd, qint64 sizeHint, qint64 maxBytes, QByteArray* bytes, int* err)
{
    bytes->reserve(qMin(sizeHint, maxBytes) + 1);
    while (bytes->size() <= maxBytes) {
        const qsizetype had = bytes->size();
        const qint64 want = qMin<qint64>(qMax<qint64>(sizeHint + 1 - had, 1 << 16), maxBytes + 1 - had);
        bytes->resize(had + qsizetype(want));
        const ssize_t n = ::read(fd, bytes->data() + had, size_t(want));
        bytes->resize(had + qMax<qsizetype>(n, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            return false;
        }
        if (n == 0)
            break;
    }
    return true;
}

} // namespace

FileKind fileKindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

FileKind fileKindAt(const QString& path)
{
    struct stat st {
    };
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return FileKind::Missing;
    return fileKindOf(st.st_mode);
}

QString fileKindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
        return QStringLiteral("missing");
    case FileKind::Regular:
        return QStringLiteral("a regular file");
    case FileKind::Folder:
        return QStringLiteral("a folder");
    case FileKind::Fifo:
        return QStringLiteral("a named pipe (FIFO)");
    case FileKind::Device:
        return QStringLiteral("a device");
    case FileKind::Socket:
        return QStringLiteral("a socket");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("a file of another kind");
}

QString SourceBytes::failure() const
{
    switch (error) {
    case Error::CannotOpen:
    case Error::ReadFailed:
        return reason;
    case Error::NotAFile:
        return QStringLiteral("it is %1, not a regular file").arg(fileKindText(kind));
    case Error::None:
    case Error::TooLarge:
        break;
    }
    return {};
}

SourceBytes readSourceFile(const QString& path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return failed(SourceBytes::Error::CannotOpen, ENOENT);
    // O_NONBLOCK: opening a FIFO that has no writer returns at once, and the check below refuses it.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(SourceBytes::Error::CannotOpen, errno);
    struct stat st {
    };
    SourceBytes s;
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        s = failed(SourceBytes::Error::ReadFailed, errno);
    } else if (!S_ISREG(st.st_mode)) {
        s.error = SourceBytes::Error::NotAFile;
        s.kind = fileKindOf(st.st_mode);
    } else if (st.st_size > maxBytes) {
        s = tooLarge(st.st_size);
    } else {
        // A regular file never blocks; the flag goes so that no read can end early with EAGAIN.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!readAllOf(fd, st.st_size, maxBytes, &s.bytes, &err))
            s = failed(SourceBytes::Error::ReadFailed, err);
        else if (s.bytes.size() > maxBytes) // it grew while it was read
            s = tooLarge(-1);
    }
    ::close(fd);
    return s;
}

SourceBytes readSourceStream(QIODevice& in, qint64 maxBytes)
{
    if (!in.isReadable())
        return failed(SourceBytes::Error::CannotOpen, EBADF);
    // A file given as standard input tells its size; a pipe or a terminal is read up to the limit.
    if (!in.isSequential() && in.size() - in.pos() > maxBytes)
        return tooLarge(in.size() - in.pos());
    // A device other than a terminal (/dev/zero, /dev/urandom) carries no JSON: refused at once.
    if (const auto* file = qobject_cast<const QFileDevice*>(&in); file && file->handle() >= 0) {
        struct stat st {
        };
        if (::fstat(file->handle(), &st) == 0 && S_ISCHR(st.st_mode) && !::isatty(file->handle())) {
            SourceBytes s;
            s.error = SourceBytes::Error::NotAFile;
            s.kind = FileKind::Device;
            return s;
        }
    }
    // Straight into one buffer that doubles as it fills: a pipe may well carry hundreds of MiB.
    SourceBytes s;
    while (s.bytes.size() <= maxBytes) {
        const qsizetype had = s.bytes.size();
        const qint64 want = qMin<qint64>(qMax<qsizetype>(had, 1 << 16), maxBytes + 1 - had);
        s.bytes.resize(had + qsizetype(want));
        const qint64 n = in.read(s.bytes.data() + had, want);
        s.bytes.resize(had + qsizetype(qMax<qint64>(n, 0)));
        if (n <= 0)
            break;
    }
    if (const auto* file = qobject_cast<const QFileDevice*>(&in); file && file->error() != QFileDevice::NoError) {
        s.error = SourceBytes::Error::ReadFailed;
        s.reason = file->errorString();
        s.bytes.clear();
    } else if (s.bytes.size() > maxBytes) {
        s = tooLarge(-1);
    }
    return s;
}

} // namespace zelmora
