#pragma once

// What the files that define RecipeFile share; not for its users.

#include "store/error.h"
#include "store/recipe_record.h"

#include <QByteArray>
#include <QFile>
#include <sys/stat.h>

namespace zelmora::recipe_file_parts
{

// Deleting moves everything after the recipe in blocks of this size, not slot by slot. A
// delete that moves no more goes through the journal; a larger one writes the file anew.
constexpr qint64 kMoveBlock = 8 * 1024 * 1024;

inline qint64 slotOffset(int slot)
{
    return qint64(slot - 1) * RECORD_LENGTH;
}

// Fills the bytes from..to of a file that ends at from with what a reader shows there: the
// header slot's missing bytes as zeros, a recipe slot's as a blank recipe (texts of spaces,
// kind 0, stamps of day 0).
QByteArray gapBytes(qint64 from, qint64 to);

inline qint64 fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// A file this program did not make is in the way at path: it is left alone.
inline bool foreign(Error* error, const QByteArray& path)
{
    return fail(error, {Error::Code::Foreign, 0, QFile::decodeName(path)});
}

inline bool exists(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace zelmora::recipe_file_parts
