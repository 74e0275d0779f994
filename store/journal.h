#pragma once

#include "fileio.h"

#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace zelmora
{

// The redo journal of an open recipe file: a hidden file beside it that takes each change
// (the new bytes and where they go) and is flushed before the file itself is written, so one
// flush makes a change durable. After a power cut, opening the file applies every change the
// journal holds whole; a change cut short in the journal was never begun in the file.
// Closing the file flushes it and removes the journal.
//
// Layout: a 4096-byte header (magic, epoch, the file's inode and birth time, checksum), then
// entries (magic, epoch, sequence number, flags, offset, length, data, checksum). A batch of
// entries ends with the "last" flag and is applied only whole. A header for another inode (the
// file was replaced since) or an entry of an older epoch ends what is applied.
class Journal
{
public:
    // Which file a journal belongs to: the same path may name a new file after a rename.
    using Identity = FileId;
    struct Write {
        qint64 offset;
        const char* data;
        qint64 length;
    };

    Journal() = default;
    ~Journal() { close(); }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The journal's path for the file at target (a hidden name beside it, short enough for
    // any file name the folder takes).
    static QByteArray pathFor(const QByteArray& target);
    // A hidden name beside target with suffix, kept within the file-name limit.
    static QByteArray siblingPath(const QByteArray& target, const char* suffix);
    // The folder a path lies in.
    static QByteArray folderOf(const QByteArray& path);
    static Identity identityOf(int fd) { return fileIo().fileId(fd); }

    enum class Scan { Nothing, Pending, Failed };
    // Looks for whole batches in the journal at path for the file open as fd. With apply,
    // writes them into fd in order and flushes it. Nothing: no journal, an empty one or one
    // of another file.
    static Scan replay(const QByteArray& path, int fd, bool apply, int* err);

    // Creates an empty journal for a file with identity id and mode; flushed, its name too.
    bool create(const QByteArray& path, const Identity& id, mode_t mode, int* err);
    bool isOpen() const { return fd_ >= 0; }
    // True when the journal holds no change the file may lack.
    bool empty() const;

    // Adds one batch (writes, then the length the file is cut to, or -1) and flushes it.
    // On failure *unsure tells that the batch may still stand in the journal.
    bool append(const std::vector<Write>& writes, qint64 truncateTo, int* err, bool* unsure);
    // Takes the last batch back (its file writes were undone); flushed.
    bool revokeLast(int* err);
    // True when the journal has grown past its room and the file should be checkpointed.
    bool full() const;
    // The file was flushed (or replaced, now with identity id): starts a new, empty epoch.
    bool checkpoint(const Identity& id, int* err);

    void close();
    // Closes and deletes the journal.
    void remove();

private:
    bool writeHeader(const Identity& id, int* err);

    int fd_ = -1;
    QByteArray path_;
    quint32 epoch_ = 0;
    quint32 seq_ = 0;
    qint64 pos_ = 0;
    qint64 lastPos_ = -1;
    quint32 lastSeq_ = 0;
};

} // namespace zelmora
