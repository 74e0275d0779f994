#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

class QIODevice;

namespace zelmora
{

// What a path names, as far as reading it as a file goes.
enum class FileKind {
    Missing, // nothing there, or it cannot be looked up
    Regular,
    Folder,
    Fifo,   // a named pipe, or the pipe of a shell
    Device, // a character or block device: /dev/zero, a terminal, a disk
    Socket,
    Other,
};

FileKind fileKindOf(mode_t mode);
// What path names now, its links followed.
FileKind fileKindAt(const QString& path);
// "a folder", "a named pipe (FIFO)", "a device", "a socket", "a file of another kind", for the command
// line's messages.
QString fileKindText(FileKind kind);

// A file read whole as the source of an import (a JSON export, a saved web page).
struct SourceBytes {
    enum class Error {
        None,
        CannotOpen, // reason says why
        NotAFile,   // a folder, a FIFO, a device...: kind says which
        TooLarge,   // more than the limit; size is the file's size where it is known, else -1
        ReadFailed, // reason says why
    };
    Error error = Error::None;
    QString reason; // the system's words: "No such file or directory"
    FileKind kind = FileKind::Regular;
    qint64 size = -1;
    QByteArray bytes;

    // Why an open or a read failed, for the command line: "No such file or directory", "it is a
    // folder, not a regular file". Empty for None and TooLarge, which the caller words.
    QString failure() const;
};

// Reads the file at path whole. Anything but a regular file is refused without waiting on it
// (a FIFO without a writer, a device that never ends), and so is a file past maxBytes, before
// it is read where its size tells, else as soon as more than maxBytes came in.
SourceBytes readSourceFile(const QString& path, qint64 maxBytes);
// Reads in (standard input: a pipe, a terminal or a file) to its end, refusing it as soon as
// more than maxBytes came in. A read from in waits for data, as a QFile on a stream does; an
// empty read is its end.
SourceBytes readSourceStream(QIODevice& in, qint64 maxBytes);

} // namespace zelmora
