#pragma once

#include <QString>

namespace zelmora
{

// Why a whole-file copy failed, and on which side.
struct FileCopyResult {
    enum class Error {
        None,
        SourceUnreadable, // the source is missing, unreadable or no ordinary file
        FolderUnwritable, // the target's folder cannot take a temporary file
        TargetUnwritable, // the target cannot be replaced for another reason
        TargetInUse,      // an editor has the target open
        DiskFull,         // the disk or the user's quota is full
    };
    Error error = Error::None;
    int systemError = 0; // the errno behind the failure, 0 where there is none
};

// Copies the recipe file from onto to, byte for byte, as a backup or a restore does.
// Changes an interrupted editor left in from's journal are finished first, so no half-done
// file is copied. The target is replaced through SafeReplace under the editor's lock: until
// the copy is complete and on the disk the target stays as it was, and on success it is.
// Nothing that is not an ordinary file blocks the copy (a FIFO fails at once).
FileCopyResult copyRecipeFile(const QString& from, const QString& to);

} // namespace zelmora
