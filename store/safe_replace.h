#pragma once

#include "store/error.h"

#include <QByteArray>
#include <QString>

namespace zelmora
{

// Replaces a file as a whole: the new contents go into a temporary file beside the target,
// which is flushed to disk, given the old target's owner, group and mode (where the system
// allows), renamed over the target, and the folder is flushed so the rename lasts. Until
// commit() succeeds the target stays exactly as it was; a replacement that is not committed
// removes its temporary file.
//
// The temporary name is short and not derived from the target's name, so any name the file
// system accepts can be replaced. A link named as the target stays a link: the file it
// points to is replaced. All changes go through fileIo(), so tests see each write and flush.
//
// begin() and commit() fail with NotAFile (the target exists and is a folder or no ordinary
// file), ReadOnly (its permissions keep it from being written), FolderUnwritable (the folder
// cannot take a temporary file) or WriteFailed (creating, flushing or renaming failed for
// another reason), the errno beside it and the target as path.
class SafeReplace
{
public:
    enum class AfterCommit { Close, KeepOpen };

    explicit SafeReplace(const QString& target);
    ~SafeReplace();
    SafeReplace(const SafeReplace&) = delete;
    SafeReplace& operator=(const SafeReplace&) = delete;

    // The target as it will be replaced (a link resolved), and whether it exists.
    QString target() const { return target_; }
    bool targetExists() const { return exists_; }
    // The folder that holds the target.
    QString folder() const;

    // A temporary file of this fixed name in place of a random one, for a writer that holds
    // the target's lock (no other writer can use the name meanwhile) and removes one that a
    // power cut left behind. begin() fails (EEXIST) where the name is taken. Call before begin().
    void setTemporaryName(const QByteArray& path) { fixedTemp_ = path; }

    // For a writer that replaces many files and then flushes the whole file system once
    // (syncfs): commit() renames without flushing the file or the folder.
    void setFlushedByCaller() { flushedByCaller_ = true; }

    // Checks the target and creates the temporary file, open for writing at offset 0.
    bool begin(Error* error = nullptr);
    int fd() const { return fd_; }
    QString temporaryPath() const;

    // Flushes the temporary file, gives it the old target's owner, group and mode, renames it
    // over the target and flushes the folder. On failure the target is as it was. With
    // KeepOpen the new file stays open: takeFd() hands its descriptor over.
    bool commit(AfterCommit after = AfterCommit::Close, Error* error = nullptr);
    int takeFd();
    // Removes the temporary file; the target is untouched.
    void discard();

private:
    bool fail(Error::Code code, int errnum, Error* error);
    bool failAndDiscard(int errnum, Error* error);
    bool opened(int fd, const QByteArray& name);

    QString target_;
    QByteArray targetName_;
    QByteArray tempName_;
    QByteArray fixedTemp_;
    bool exists_ = false;
    bool flushedByCaller_ = false;
    unsigned ownerUid_ = 0;
    unsigned ownerGid_ = 0;
    unsigned mode_ = 0;
    int fd_ = -1;
};

} // namespace zelmora
