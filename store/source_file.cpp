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

std::nullopt_t failed(Error* error, Error::Code code, int err, const QString& path = {})
{
    fail(error, {code, err, path});
    return std::nullopt;
}

std::nullopt_t notAFile(Error* error, FileKind kind, const QString& path = {})
{
    fail(error, {Error::Code::NotAFile, 0, path, fileKindText(kind)});
    return std::nullopt;
}

std::nullopt_t tooLarge(Error* error, qint64 size, const QString& path = {})
{
    fail(error, {Error::Code::TooLarge, 0, path, size < 0 ? QString() : QString::number(size)});
    return std::nullopt;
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

QString readFailure(const Error& error)
{
    switch (error.code) {
    case Error::Code::NotAFile:
        return QStringLiteral("it is %1, not a regular file").arg(error.detail);
    case Error::Code::TooLarge:
        return {};
    default:
        return error.systemError ? error.systemText() : error.detail;
    }
}

std::optional<QByteArray> readSourceFile(const QString& path, qint64 maxBytes, Error* error)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return failed(error, Error::Code::OpenFailed, ENOENT, path);
    // O_NONBLOCK: opening a FIFO that has no writer returns at once, and the check below refuses it.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(error, Error::Code::OpenFailed, errno, path);
    struct stat st {
    };
    std::optional<QByteArray> bytes;
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        failed(error, Error::Code::ReadFailed, errno, path);
    } else if (!S_ISREG(st.st_mode)) {
        notAFile(error, fileKindOf(st.st_mode), path);
    } else if (st.st_size > maxBytes) {
        tooLarge(error, st.st_size, path);
    } else {
        // A regular file never blocks; the flag goes so that no read can end early with EAGAIN.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        bytes.emplace();
        if (!readAllOf(fd, st.st_size, maxBytes, &*bytes, &err)) {
            bytes.reset();
            failed(error, Error::Code::ReadFailed, err, path);
        } else if (bytes->size() > maxBytes) { // it grew while it was read
            bytes.reset();
            tooLarge(error, -1, path);
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<QByteArray> readSourceStream(QIODevice& in, qint64 maxBytes, Error* error)
{
    if (!in.isReadable())
        return failed(error, Error::Code::OpenFailed, EBADF);
    // A file given as standard input tells its size; a pipe or a terminal is read up to the limit.
    if (!in.isSequential() && in.size() - in.pos() > maxBytes)
        return tooLarge(error, in.size() - in.pos());
    // A device other than a terminal (/dev/zero, /dev/urandom) carries no JSON: refused at once.
    if (const auto* file = qobject_cast<const QFileDevice*>(&in); file && file->handle() >= 0) {
        struct stat st {
        };
        if (::fstat(file->handle(), &st) == 0 && S_ISCHR(st.st_mode) && !::isatty(file->handle()))
            return notAFile(error, FileKind::Device);
    }
    // Straight into one buffer that doubles as it fills: a pipe may well carry hundreds of MiB.
    QByteArray bytes;
    while (bytes.size() <= maxBytes) {
        const qsizetype had = bytes.size();
        const qint64 want = qMin<qint64>(qMax<qsizetype>(had, 1 << 16), maxBytes + 1 - had);
        bytes.resize(had + qsizetype(want));
        const qint64 n = in.read(bytes.data() + had, want);
        bytes.resize(had + qsizetype(qMax<qint64>(n, 0)));
        if (n <= 0)
            break;
    }
    if (const auto* file = qobject_cast<const QFileDevice*>(&in); file && file->error() != QFileDevice::NoError) {
        fail(error, {Error::Code::ReadFailed, 0, {}, file->errorString()});
        return std::nullopt;
    }
    if (bytes.size() > maxBytes)
        return tooLarge(error, -1);
    return bytes;
}

} // namespace zelmora
