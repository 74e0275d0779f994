#include "recipeweb/kind_table.h"

#include "store/dish_kinds.h"

#include <QSet>

namespace zelmora::web
{
namespace
{

// The words that name a kind besides its own name. The manual shows this table.
struct KindWords {
    int kind;
    const char16_t* words[8];
};

const KindWords kTable[] = {
    {1, {u"パーティー", u"パーティ", u"party"}},
    {2, {u"おつまみ", u"つまみ", u"肴"}},
    {3, {u"魚", u"魚介", u"魚介類", u"シーフード", u"seafood", u"fish"}},
    {4, {u"牛肉", u"beef"}},
    {5, {u"豚肉", u"pork"}},
    {6, {u"鶏肉", u"とり肉", u"鳥肉", u"チキン", u"chicken"}},
    {7, {u"ひき肉", u"挽き肉", u"挽肉", u"ミンチ"}},
    {8, {u"豆腐", u"とうふ", u"tofu"}},
    {9, {u"揚げ物", u"揚げもの", u"フライ", u"天ぷら", u"唐揚げ", u"から揚げ"}},
    {10, {u"汁物", u"汁もの", u"味噌汁", u"みそ汁", u"お吸い物"}},
    {11, {u"soup", u"スープ"}},
    {12, {u"たれ", u"タレ", u"ドレッシング", u"sauce", u"dressing"}},
    {13, {u"スパゲッティ", u"スパゲティ", u"pasta"}},
    {14, {u"鍋", u"鍋料理", u"hot pot"}},
    {15, {u"煮物", u"煮もの", u"和風煮込み"}},
    {16, {u"シチュー", u"洋風煮込み", u"stew"}},
    {17, {u"野菜", u"vegetable", u"vegetables"}},
    {18, {u"salad"}},
    {19, {u"ご飯", u"ごはん", u"丼", u"丼もの", u"炊き込みご飯", u"rice"}},
    {20, {u"cookie", u"cookies", u"ビスケット"}},
    {21, {u"cake"}},
    {22, {u"冷たいデザート", u"ゼリー", u"アイス", u"アイスクリーム", u"ice cream"}},
    {23, {u"温かいデザート"}},
    {24, {u"デザート", u"スイーツ", u"お菓子", u"dessert", u"desserts"}},
};

constexpr int kGeneralDessert = 24;

QString folded(const QString& term)
{
    // NFKC folds full-width letters and half-width katakana into their usual forms.
    return term.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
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
    }
    if (kinds.size() > 1 && kinds.contains(kGeneralDessert)) {
        bool specific = false;
        for (int k : kinds)
            specific = specific || (k >= 20 && k <= 23);
        if (specific)
            kinds.remove(kGeneralDessert);
    }
    return kinds;
}

} // namespace

int kindFor(const QStringList& categories, const QStringList& keywords, const QStringList& cuisines)
{
    for (const QStringList* terms : {&categories, &keywords, &cuisines}) {
        const QSet<int> kinds = kindsNamed(*terms);
        if (kinds.size() == 1)
            return *kinds.begin();
        if (kinds.size() > 1)
            return 0;
    }
    return 0;
}

} // namespace zelmora::web
