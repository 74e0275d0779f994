#pragma once

#include <QString>
#include <QStringList>

namespace zelmora::web
{

// The dish kind (an index into DISH_KINDS) that a recipe's categories name, or 0 ("(なし)").
// A term names a kind when it equals the kind's own name or one of the words of the table in
// kind_table.cpp (case and width of letters aside), or ends with a word that names a kind of
// dish ("ポテトサラダ", "本格バターチキンカレー", "chicken soup"). Of the kinds one list names,
// the most specific decides, in this order:
//   1. the main ingredient: 魚料理, 牛肉料理, 豚肉料理, 鶏肉料理, ひき肉料理, 豆腐料理;
//   2. the kind of dish: 揚げ物, 汁物, スープ, ソース, パスタ, 鍋物, 煮込み, サラダ, ご飯もの,
//      クッキー, ケーキ, 冷デザート, 温デザート;
//   3. 野菜料理;
//   4. おもてなし, 酒の肴, その他（デザート）;
// so "Poultry, Vegetables" is 鶏肉料理 and "デザート, ケーキ" is ケーキ. Two kinds of the same
// rank ("魚, 牛肉") are no kind. categories are tried first, then keywords, then cuisines: the
// first of them that names any such kind decides. A word that only says a dish's place in a
// meal (主菜, 副菜, "side dish") gives その他 when no list names any other kind.
int kindFor(const QStringList& categories, const QStringList& keywords, const QStringList& cuisines);

} // namespace zelmora::web
