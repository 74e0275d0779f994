#pragma once

#include "recipe_record.h"

#include <array>

namespace zelmora
{

// One text field of a recipe: its key in exports, its place in the record, its width and
// the caption the editor shows it under.
struct TextField {
    const char* key;
    QString RecipeRecord::*member;
    int width;
    const char16_t* caption;
};

inline constexpr std::array<TextField, 6> TEXT_FIELDS = {{
    {"DishName", &RecipeRecord::DishName, field::DishNameWidth, u"料理名"},
    {"Note1", &RecipeRecord::Note1, field::Note1Width, u"備考１"},
    {"Ingredients", &RecipeRecord::Ingredients, field::IngredientsWidth, u"材料・分量"},
    {"Method", &RecipeRecord::Method, field::MethodWidth, u"作り方"},
    {"Nutrients", &RecipeRecord::Nutrients, field::NutrientsWidth, u"栄養素"},
    {"Note2", &RecipeRecord::Note2, field::Note2Width, u"備考２"},
}};

} // namespace zelmora
