#pragma once

#include "store/recipe_file.h"
#include "store/recipe_record.h"

#include <QStringList>
#include <memory>
#include <span>

namespace zlrtool
{

class Output;

// Writes recipes to an output in one export format: begin(), write() for each recipe in
// order, then end().
class RecipeWriter
{
public:
    explicit RecipeWriter(Output& out) : out_(out) {}
    virtual ~RecipeWriter() = default;
    RecipeWriter(const RecipeWriter&) = delete;
    RecipeWriter& operator=(const RecipeWriter&) = delete;

    virtual void begin() {}
    virtual void write(int number, const zelmora::RecipeRecord& rec) = 0;
    virtual void end() {}

protected:
    Output& out_;
};

// An export format, by the name a command line gives it. A format written to standard output
// has a writer; one written as files into a folder (html) has none.
struct RecipeFormat {
    const char* name;
    std::unique_ptr<RecipeWriter> (*make)(Output& out);
};

// Every format, the default first.
std::span<const RecipeFormat> recipeFormats();
QStringList recipeFormatNames();
// Null for a name no format has.
const RecipeFormat* findRecipeFormat(const QString& name);

std::unique_ptr<RecipeWriter> makeJsonWriter(Output& out);
std::unique_ptr<RecipeWriter> makeCsvWriter(Output& out);
std::unique_ptr<RecipeWriter> makeTextWriter(Output& out);
std::unique_ptr<RecipeWriter> makeSchemaWriter(Output& out);

// The html format: one page per recipe of file that numbers names and index.html, written
// into folder (made when missing). Blank recipes get no page: *blanks counts them. Each page
// goes to a temporary file that is renamed into place, and the folder's file system is
// flushed once at the end. Returns a Status; says why on err.
int writeHtmlFolder(zelmora::RecipeFile& file, const QList<int>& numbers, const QString& folder, Output& out,
                    Output& err, int* blanks);

} // namespace zlrtool
