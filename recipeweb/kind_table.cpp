#include "recipeweb/kind_table.h"

#include "store/dish_kinds.h"

#include <QSet>
#include <algorithm>

namespace zelmora::web
{
namespace
{

// The words that name a kind besides its own name. The manual shows this table.
struct KindWords {
    int kind;
    const char16_t* words[24];
};

const KindWords kTable[] = {
    {1, {u"パーティー", u"パーティ", u"パーティー料理", u"ホームパーティー", u"おもてなし料理", u"party"}},
    {2, {u"おつまみ", u"つまみ", u"肴", u"酒のつまみ", u"居酒屋", u"izakaya"}},
    {3, {u"魚",      u"魚介", u"魚介類", u"魚介料理", u"魚のおかず", u"魚介のおかず", u"海鮮",   u"シーフード",
         u"seafood", u"fish", u"鮭",     u"さけ",     u"サーモン",   u"salmon",       u"さば",   u"鯖",
         u"えび",    u"エビ", u"海老",   u"shrimp",   u"いか",       u"たこ",         u"あさり", u"tuna"}},
    {4, {u"牛肉", u"牛", u"牛肉のおかず", u"beef", u"ステーキ", u"steak"}},
    {5, {u"豚肉", u"豚", u"豚肉のおかず", u"pork"}},
    {6,
     {u"鶏肉", u"とり肉", u"鳥肉", u"鶏", u"チキン", u"鶏もも肉", u"鶏モモ肉", u"鶏むね肉", u"鶏胸肉", u"ささみ",
      u"手羽先", u"手羽元", u"鶏肉のおかず", u"chicken", u"poultry", u"turkey"}},
    {7,
     {u"ひき肉", u"挽き肉", u"挽肉", u"ミンチ", u"合いびき肉", u"合挽き肉", u"豚ひき肉", u"鶏ひき肉", u"牛ひき肉",
      u"ハンバーグ", u"ground beef", u"ground meat", u"minced meat", u"mince"}},
    {8, {u"豆腐", u"とうふ", u"絹ごし豆腐", u"木綿豆腐", u"厚揚げ", u"tofu"}},
    {9,
     {u"揚げ物", u"揚げもの", u"フライ", u"天ぷら", u"唐揚げ", u"から揚げ", u"からあげ", u"竜田揚げ", u"とんかつ",
      u"トンカツ", u"コロッケ", u"fried", u"deep-fried", u"tempura", u"karaage"}},
    {10,
     {u"汁物", u"汁もの", u"味噌汁", u"みそ汁", u"お味噌汁", u"豚汁", u"とん汁", u"お吸い物", u"すまし汁",
      u"miso soup"}},
    {11, {u"soup", u"soups", u"スープ", u"ポタージュ", u"potage", u"chowder"}},
    {12, {u"たれ", u"タレ", u"ドレッシング", u"sauce", u"sauces", u"dressing", u"dressings"}},
    {13, {u"スパゲッティ", u"スパゲティ", u"ペンネ", u"マカロニ", u"ラザニア", u"pasta", u"spaghetti", u"lasagna"}},
    {14, {u"鍋", u"鍋料理", u"鍋もの", u"しゃぶしゃぶ", u"hot pot", u"hotpot"}},
    {15, {u"煮物", u"煮もの", u"煮付け", u"煮つけ", u"和風煮込み", u"nimono"}},
    {16, {u"シチュー", u"洋風煮込み", u"stew", u"stews"}},
    {17, {u"野菜", u"野菜のおかず", u"vegetable", u"vegetables", u"veggies"}},
    {18, {u"salad", u"salads"}},
    {19, {u"ご飯",     u"ごはん",       u"ごはんもの", u"丼",       u"丼もの",      u"丼物",
          u"どんぶり", u"炊き込みご飯", u"混ぜご飯",   u"おにぎり", u"チャーハン",  u"炒飯",
          u"カレー",   u"カレーライス", u"寿司",       u"rice",     u"rice dishes", u"rice + donburi",
          u"donburi",  u"onigiri",      u"sushi"}},
    {20, {u"cookie", u"cookies", u"ビスケット", u"biscuit", u"biscuits"}},
    {21, {u"cake", u"cakes", u"cheesecake"}},
    {22,
     {u"冷たいデザート", u"ゼリー", u"アイス", u"アイスクリーム", u"プリン", u"ムース", u"寒天", u"ice cream",
      u"jelly"}},
    {23, {u"温かいデザート"}},
    {24, {u"デザート", u"スイーツ", u"お菓子", u"おやつ", u"和菓子", u"洋菓子", u"dessert", u"desserts", u"sweets"}},
    {25,
     {u"主菜", u"副菜", u"おかず", u"main dish", u"main dishes", u"main course", u"side dish", u"side dishes",
      u"entree", u"entrée"}},
};

// Words that name a kind also at the end of a longer Japanese term, as a dish's own name ends
// with its kind ("ポテトサラダ", "親子丼"), or after a space at the end of an English one
// ("chicken soup").
const KindWords kEndings[] = {
    {9, {u"フライ", u"天ぷら", u"唐揚げ", u"から揚げ", u"fried"}},
    {11, {u"スープ", u"ポタージュ", u"soup"}},
    {12, {u"ソース", u"ドレッシング", u"sauce", u"dressing"}},
    {13, {u"パスタ", u"スパゲッティ", u"スパゲティ", u"pasta", u"spaghetti"}},
    {14, {u"鍋"}},
    {15, {u"煮物"}},
    {16, {u"シチュー", u"stew"}},
    {18, {u"サラダ", u"salad"}},
    {19, {u"丼", u"カレー", u"チャーハン", u"炒飯", u"おにぎり"}},
    {20, {u"クッキー", u"cookies", u"cookie"}},
    {21, {u"ケーキ", u"cake"}},
    {22, {u"ゼリー", u"プリン", u"ムース"}},
};

// Kinds from the most specific to the most general; the first rank a term list names decides.
// 1: the main ingredient (fish, beef, pork, chicken, minced meat, tofu); 2: the kind of dish
// (fried, soups, sauce, pasta, hot pot, simmered, salad, rice, the specific desserts);
// 3: vegetables; 4: occasions and dessert in general (party, with drinks, その他（デザート）);
// 5: a dish's place in a meal only (主菜, 副菜: その他).
int rankOf(int kind)
{
    if (kind >= 3 && kind <= 8)
        return 1;
    if (kind == 17)
        return 3;
    if (kind == 1 || kind == 2 || kind == 24)
        return 4;
    if (kind == 25)
        return 5;
    return 2;
}

constexpr int kGeneralRank = 5;

QString folded(const QString& term)
{
    // NFKC folds full-width letters and half-width katakana into their usual forms.
    return term.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
}

bool endsWithWord(const QString& term, const QString& word)
{
    if (term.size() <= word.size() || !term.endsWith(word))
        return false;
    if (word.front().unicode() >= 0x3000)
        return true;
    return term.at(term.size() - word.size() - 1) == QLatin1Char(' ');
}

// The kinds the terms name.
QSet<int> kindsNamed(const QStringList& terms)
{
    QSet<int> kinds;
    for (const QString& term : terms) {
        const QString t = folded(term);
        if (t.isEmpty())
            continue;
        for (size_t i = 1; i < DISH_KINDS.size(); ++i)
            if (t == folded(QString::fromUtf16(DISH_KINDS[i])))
                kinds.insert(int(i));
        for (const KindWords& row : kTable)
            for (const char16_t* word : row.words)
                if (word && t == folded(QString::fromUtf16(word)))
                    kinds.insert(row.kind);
        for (const KindWords& row : kEndings)
            for (const char16_t* word : row.words)
                if (word && endsWithWord(t, folded(QString::fromUtf16(word))))
                    kinds.insert(row.kind);
    }
    return kinds;
}

// The kinds of the most specific rank among kinds, at most maxRank.
QSet<int> mostSpecific(const QSet<int>& kinds, int maxRank)
{
    int best = maxRank + 1;
    for (int k : kinds)
        best = std::min(best, rankOf(k));
    QSet<int> chosen;
    for (int k : kinds)
        if (rankOf(k) == best && best <= maxRank)
            chosen.insert(k);
    return chosen;
}

} // namespace

int kindFor(const QStringList& categories, const QStringList& keywords, const QStringList& cuisines)
{
    bool general = false;
    for (const QStringList* terms : {&categories, &keywords, &cuisines}) {
        const QSet<int> named = kindsNamed(*terms);
        const QSet<int> kinds = mostSpecific(named, kGeneralRank - 1);
        if (kinds.size() == 1)
            return *kinds.begin();
        if (kinds.size() > 1)
            return 0;
        general = general || !named.isEmpty();
    }
    return general ? int(DISH_KINDS.size()) - 1 : 0;
}

} // namespace zelmora::web
