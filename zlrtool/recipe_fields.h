#pragma once

#include "recipe_record.h"

#include <QString>
#include <array>
#include <optional>

namespace zlrtool
{

// One text field of a recipe: its key in exports, its place in the record and its caption.
struct TextField {
    const char* key;
    QString zelmora::RecipeRecord::*member;
    int width;
    const char16_t* caption;
};

namespace field = zelmora::field;

inline constexpr std::array<TextField, 6> kTextFields = {{
    {"DishName", &zelmora::RecipeRecord::DishName, field::DishNameWidth, u"料理名"},
    {"Note1", &zelmora::RecipeRecord::Note1, field::Note1Width, u"備考１"},
    {"Ingredients", &zelmora::RecipeRecord::Ingredients, field::IngredientsWidth, u"材料・分量"},
    {"Method", &zelmora::RecipeRecord::Method, field::MethodWidth, u"作り方"},
    {"Nutrients", &zelmora::RecipeRecord::Nutrients, field::NutrientsWidth, u"栄養素"},
    {"Note2", &zelmora::RecipeRecord::Note2, field::Note2Width, u"備考２"},
}};

// Texts are exported as the editor shows them and imported as it stores what was typed.
QString exportText(const QString& stored);
// CR LF in an import counts as one break, as "\n" does.
QString importText(QString text);
// The text with every line break as a space, for one-line output.
QString oneLine(QString text);

// A stamp as an ISO 8601 local date-time, with milliseconds only when it has them.
QString isoStamp(double oleDate);
// A local date-time "yyyy-MM-ddTHH:mm:ss[.zzz]" (or a date alone); one with a zone is
// converted to local time.
std::optional<double> parseIsoStamp(const QString& text);

} // namespace zlrtool
