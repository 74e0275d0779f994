#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
namespace zelmora
{
class RecipeFile;
}

namespace zlrtool
{

// "zlrtool import-web PAGE_OR_JSON... FILE": appends the schema.org recipes found in saved
// web pages and JSON-LD files to FILE, as "zlrtool import" appends. A file without a usable
// recipe is reported and skipped; the others are still imported. Returns a Status.
int importWeb(const QStringList& pages, const QString& path, QIODevice& out, QIODevice& err);

// Writes every recipe of file to out as one JSON-LD array of schema.org Recipes.
// False when the file could not be read.
bool exportSchema(zelmora::RecipeFile& file, QIODevice& out);

// Writes one HTML page per recipe and index.html into folder (made when missing). Returns a
// Status; messages go to err, a summary to out.
int exportHtml(zelmora::RecipeFile& file, const QString& folder, QIODevice& out, QIODevice& err);

} // namespace zlrtool
