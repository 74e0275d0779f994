#pragma once

#include "store/source_file.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelmora::web
{

// Files larger than this are refused: a saved recipe page is far smaller, and the limit
// keeps a stray file (a video, a disk image) from filling memory.
inline constexpr qint64 MAX_PAGE_BYTES = 32 << 20;

// Why a file gave no recipe.
enum class Problem {
    None,
    CannotRead,     // the file could not be opened or read
    NotAFile,       // a folder, a FIFO, a device...: what it is is in kind
    TooLarge,       // larger than MAX_PAGE_BYTES
    Empty,          // nothing but white space
    UnknownCharset, // a character set other than UTF-8, Shift_JIS, EUC-JP or windows-1252
    BadJson,        // the JSON (or every JSON-LD block of the page) is malformed
    NoRecipe,       // no schema.org Recipe anywhere
};

// The schema.org recipes found in one file.
struct FoundRecipes {
    Problem problem = Problem::None;
    // Recipe objects in the order the file gives them; references to other nodes of the
    // same document ({"@id": ...}) among their values are replaced by those nodes.
    QList<QJsonObject> recipes;
    // The page's own address when it names one (a canonical link), else empty.
    QString pageUrl;
    // Why nothing could be taken from the file, in detail (English, for the command line);
    // empty when recipes were found.
    QString error;
    // The charset the page declares, when it is not supported.
    QString charset;
    // What the path named, when it was no regular file.
    FileKind kind = FileKind::Regular;
    // Things skipped in a file that did give recipes (a broken JSON-LD block beside them).
    QStringList notes;
};

// Reads a saved web page (HTML in UTF-8, Shift_JIS, EUC-JP or windows-1252, as it declares)
// or a JSON / JSON-LD file (told apart by their first character). JSON-LD comes first; a page
// without JSON-LD recipes is searched for microdata. Nothing is fetched and no script is run.
FoundRecipes readRecipeFile(const QString& path);
FoundRecipes findRecipes(const QByteArray& bytes);

// True when a schema.org "@type" value (a text or a list) names type, in any of its
// spellings ("Recipe", "schema:Recipe", "https://schema.org/Recipe").
bool hasSchemaType(const QJsonValue& typeValue, const QString& type);

} // namespace zelmora::web
