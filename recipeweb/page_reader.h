#pragma once

#include "recipeweb/ingredient_headings.h"
#include "store/error.h"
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

// The schema.org recipes found in one file.
struct FoundRecipes {
    // Recipe objects in the order the file gives them; references to other nodes of the
    // same document ({"@id": ...}) among their values are replaced by those nodes.
    QList<QJsonObject> recipes;
    // The page's own address when it names one (a canonical link), else empty.
    QString pageUrl;
    // The character set the page declares, or reads as when it declares none, when it is
    // refused for it.
    QString charset;
    // True when the file is an MHTML file (a page saved as one file).
    bool mhtml = false;
    // Things skipped in a file that did give recipes (a broken JSON-LD block beside them).
    QStringList notes;
    // For each recipe, the ingredient group names its page shows only in the HTML.
    QList<QList<IngredientHeading>> headings;
};

// Reads a saved web page (HTML in UTF-8, Shift_JIS, EUC-JP or windows-1252, as its byte order
// mark or declaration says, else as its bytes show), an MHTML file (a page saved as one file)
// or a JSON / JSON-LD file (told apart by their first bytes). JSON-LD comes first; a page
// without JSON-LD recipes is searched for microdata. Nothing is fetched and no script is run.
// False when the file gives no recipe; error then says why: readSourceFile's failures (TooLarge
// past MAX_PAGE_BYTES), Unsupported for a character set other than those or one that cannot
// be told (charset names it, empty when none could be told), BadContent for malformed JSON (or
// every JSON-LD block of the page malformed) or a broken MHTML file, NotFound for an empty file
// or one without a schema.org Recipe. Detail says where and what in English, for the command
// line.
bool readRecipeFile(const QString& path, FoundRecipes* found, Error* error = nullptr);
bool findRecipes(const QByteArray& bytes, FoundRecipes* found, Error* error = nullptr);

// True when a schema.org "@type" value (a text or a list) names type, in any of its
// spellings ("Recipe", "schema:Recipe", "https://schema.org/Recipe").
bool hasSchemaType(const QJsonValue& typeValue, const QString& type);

} // namespace zelmora::web
