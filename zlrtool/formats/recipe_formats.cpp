#include "zlrtool/formats/recipe_format.h"

namespace zlrtool
{

namespace
{

const RecipeFormat kFormats[] = {
    {"json", &makeJsonWriter},     {"csv", &makeCsvWriter}, {"text", &makeTextWriter},
    {"schema", &makeSchemaWriter}, {"html", nullptr},
};

} // namespace

std::span<const RecipeFormat> recipeFormats()
{
    return kFormats;
}

QStringList recipeFormatNames()
{
    QStringList names;
    for (const RecipeFormat& f : kFormats)
        names << QLatin1String(f.name);
    return names;
}

const RecipeFormat* findRecipeFormat(const QString& name)
{
    for (const RecipeFormat& f : kFormats)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

} // namespace zlrtool
