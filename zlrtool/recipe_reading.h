#pragma once

#include "store/recipe_file.h"
#include "store/recipe_record.h"

#include <functional>

namespace zlrtool
{

class Output;

// What path is when it names something other than a regular file, for the commands' messages:
// "it is a folder, not a recipe file". Empty for a regular file and for a path that names nothing.
QString notARecipeFile(const QString& path);

// Opens path for list, export, check, find and print, which only read; says why on err when it cannot.
bool openForReading(zelmora::RecipeFile& file, const QString& path, Output& err);

// Calls visit(n, rec) for recipes 1..recordCount(); a recipe cut off by the end of the file
// reads as the editor reads it (missing bytes as padding). False when a read failed.
bool forEachRecipe(zelmora::RecipeFile& file, const std::function<void(int, const zelmora::RecipeRecord&)>& visit,
                   zelmora::Error* error = nullptr);

// Says on err that reading file failed and why, and returns the status Failed.
int readFailed(const zelmora::RecipeFile& file, const zelmora::Error& error, Output& err);

} // namespace zlrtool
