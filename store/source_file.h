#pragma once

#include "store/error.h"

#include <QByteArray>
#include <QString>
#include <optional>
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

// Why reading a source failed, for the command line: the system's words ("No such file or
// directory"), "it is a folder, not a regular file". Empty for TooLarge, which the caller words.
QString readFailure(const Error& error);

// Reads the file at path whole, as the source of an import (a JSON export, a saved web page).
// Anything but a regular file is refused without waiting on it (a FIFO without a writer, a
// device that never ends), and so is a file past maxBytes, before it is read where its size
// tells, else as soon as more than maxBytes came in. Fails with OpenFailed or ReadFailed (the
// errno), NotAFile (detail is fileKindText of what path names) or TooLarge (detail is the
// file's size in bytes where it is known, else empty).
std::optional<QByteArray> readSourceFile(const QString& path, qint64 maxBytes, Error* error = nullptr);
// Reads in (standard input: a pipe, a terminal or a file) to its end, refusing it as soon as
// more than maxBytes came in. A read from in waits for data, as a QFile on a stream does; an
// empty read is its end. A failed read of the stream has the device's words in detail.
std::optional<QByteArray> readSourceStream(QIODevice& in, qint64 maxBytes, Error* error = nullptr);

} // namespace zelmora
