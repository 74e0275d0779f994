#pragma once

#include <QString>
#include <array>

namespace zelmora
{

// The fixed dish kinds; a recipe stores the index, -1 when no kind was chosen.
inline constexpr std::array<const char16_t*, 26> DISH_KINDS = {
    u"(なし)",         u"おもてなし",     u"酒の肴",     u"魚料理",     u"牛肉料理",
    u"豚肉料理",       u"鶏肉料理",       u"ひき肉料理", u"豆腐料理",   u"揚げ物",
    u"汁物",           u"スープ",         u"ソース",     u"パスタ",     u"鍋物",
    u"煮込み（和風）", u"煮込み（洋風）", u"野菜料理",   u"サラダ",     u"ご飯もの",
    u"クッキー",       u"ケーキ",         u"冷デザート", u"温デザート", u"その他（デザート）",
    u"その他",
};

// True for a kind the list knows: -1 (none chosen) or an index of DISH_KINDS.
inline constexpr bool isListedDishKind(int kind)
{
    return kind >= -1 && kind < int(DISH_KINDS.size());
}

inline QString dishKindName(int index)
{
    if (index < 0 || index >= int(DISH_KINDS.size()))
        return {};
    return QString::fromUtf16(DISH_KINDS[size_t(index)]);
}

} // namespace zelmora
