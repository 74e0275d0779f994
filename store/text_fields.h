#pragma once

#include "store/recipe_record.h"

#include <array>
#include <cstddef>

namespace zelmora
{

// One text field of a recipe: its key in exports, its place in the record, where it lies in a
// slot, its width and the caption it is shown under (over its box in the editor, over its
// section on the printed page and in the exported web pages, in search results).
struct TextField {
    const char* key;
    QString RecipeRecord::*member;
    int offset;
    int width;
    const char16_t* caption;

    QString captionText() const { return QString::fromUtf16(caption); }
};

inline constexpr std::array<TextField, 6> TEXT_FIELDS = {{
    {"DishName", &RecipeRecord::DishName, field::DishNameOffset, field::DishNameWidth, u"料理名"},
    {"Note1", &RecipeRecord::Note1, field::Note1Offset, field::Note1Width, u"備考１"},
    {"Ingredients", &RecipeRecord::Ingredients, field::IngredientsOffset, field::IngredientsWidth, u"材料・分量"},
    {"Method", &RecipeRecord::Method, field::MethodOffset, field::MethodWidth, u"作り方"},
    {"Nutrients", &RecipeRecord::Nutrients, field::NutrientsOffset, field::NutrientsWidth, u"栄養素"},
    {"Note2", &RecipeRecord::Note2, field::Note2Offset, field::Note2Width, u"備考２"},
}};

// The entry of TEXT_FIELDS for one of the record's texts, found while compiling: a member the
// table lacks runs past its end, which does not compile.
consteval const TextField& textField(QString RecipeRecord::*member)
{
    std::size_t i = 0;
    while (TEXT_FIELDS[i].member != member)
        ++i;
    return TEXT_FIELDS[i];
}

// True when a text shows something: spaces (of either width) and line breaks alone do not.
inline bool hasText(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

// A blank recipe has no name and no text in any field, whatever its kind and stamps: the
// editor's new recipe before anything is typed, or a slot that was never filled. It prints as a
// ruled form to write on, and exports leave it out.
inline bool isBlankRecipe(const RecipeRecord& rec)
{
    for (const TextField& field : TEXT_FIELDS)
        if (hasText(rec.*field.member))
            return false;
    return true;
}

} // namespace zelmora
