#include "zlrtool/recipe_selection.h"

#include "zlrtool/text.h"
#include <algorithm>

namespace zlrtool
{

std::optional<QList<int>> chosenRecipes(const QString& list, int count, zelmora::Error* error)
{
    auto refuse = [error](const QString& why) -> std::optional<QList<int>> {
        zelmora::fail(error, {zelmora::Error::Code::BadContent, 0, {}, why});
        return std::nullopt;
    };
    QList<int> numbers;
    if (list == QLatin1String("all")) {
        numbers.reserve(count);
        for (int n = 1; n <= count; ++n)
            numbers << n;
        return numbers;
    }
    if (list.trimmed().isEmpty())
        return refuse(Text::tr("--recipes names no recipes (give numbers like 3,5-9, or all)"));
    for (const QString& rawItem : list.split(QLatin1Char(','))) {
        const QString item = rawItem.trimmed();
        const qsizetype dash = item.indexOf(QLatin1Char('-'), 1);
        bool okFirst = false, okLast = false;
        const int first = (dash < 0 ? item : item.left(dash)).trimmed().toInt(&okFirst);
        const int last = dash < 0 ? first : item.mid(dash + 1).trimmed().toInt(&okLast);
        if (!okFirst || (dash >= 0 && !okLast) || first > last)
            return refuse(Text::tr("\"%1\" in --recipes is not a recipe number or a range like 5-9").arg(item));
        if (first < 1 || last > count)
            return refuse(
                count == 0
                    ? Text::tr("--recipes %1: the file holds no recipes").arg(item)
                    : Text::tr("--recipes %1: the file holds recipes 1 to %2").arg(item, QString::number(count)));
        for (int n = first; n <= last; ++n)
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace zlrtool
