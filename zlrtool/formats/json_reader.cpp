#include "zlrtool/formats/json_reader.h"

#include "store/dish_kinds.h"
#include "store/oledate.h"
#include "zlrtool/recipe_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <optional>

namespace zlrtool
{

namespace
{

using zelmora::RecipeRecord;

using zelmora::Error;

// Fills error with what is wrong; std::nullopt, for "return wrong(...)".
std::nullopt_t wrong(Error* error, const QString& what)
{
    zelmora::fail(error, {Error::Code::BadContent, 0, {}, what});
    return std::nullopt;
}

QString entryName(int index)
{
    return QStringLiteral("entry %1").arg(index + 1);
}

std::optional<QString> textValue(const QJsonObject& o, const char* key, int index, Error* error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        return wrong(error, QStringLiteral("%1: %2 must be text").arg(entryName(index), QLatin1String(key)));
    return v.toString();
}

std::optional<qint16> kindValue(const QJsonObject& o, int index, Error* error)
{
    const QJsonValue v = o.value(QLatin1String("DishKind"));
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != std::trunc(d) || d < -32768 || d > 32767)
            return wrong(error, QStringLiteral("%1: DishKind must be a whole number from -32768 to 32767, not %2")
                                    .arg(entryName(index))
                                    .arg(d));
        return qint16(d);
    }
    if (!v.isUndefined() && !v.isNull())
        return wrong(error, QStringLiteral("%1: DishKind must be a number").arg(entryName(index)));
    const QJsonValue name = o.value(QLatin1String("DishKindName"));
    if (name.isUndefined() || name.isNull())
        return 0; // a new recipe in the editor starts as "(なし)"
    if (!name.isString())
        return wrong(error, QStringLiteral("%1: DishKindName must be text").arg(entryName(index)));
    if (name.toString().isEmpty())
        return -1;
    for (size_t i = 0; i < zelmora::DISH_KINDS.size(); ++i)
        if (name.toString() == QString::fromUtf16(zelmora::DISH_KINDS[i]))
            return qint16(i);
    return wrong(error,
                 QStringLiteral("%1: \"%2\" is not a dish kind of the list").arg(entryName(index), name.toString()));
}

// The exact stored value wins unless the date-time beside it was edited.
std::optional<double> stampValue(const QJsonObject& o, const char* key, int index, double now, Error* error)
{
    const QString k = QLatin1String(key);
    const QJsonValue iso = o.value(k);
    const QJsonValue days = o.value(k + QLatin1String("Days"));
    if (!iso.isUndefined() && !iso.isNull() && !iso.isString())
        return wrong(error, QStringLiteral("%1: %2 must be a date-time text").arg(entryName(index), k));
    if (!days.isUndefined() && !days.isNull() && !days.isDouble())
        return wrong(error, QStringLiteral("%1: %2Days must be a number").arg(entryName(index), k));
    if (days.isDouble() && (!iso.isString() || iso.toString() == isoStamp(days.toDouble())))
        return days.toDouble();
    if (!iso.isString())
        return now;
    const std::optional<double> v = parseIsoStamp(iso.toString());
    if (!v)
        return wrong(
            error,
            QStringLiteral("%1: %2 \"%3\" is not an ISO 8601 date-time").arg(entryName(index), k, iso.toString()));
    return v;
}

} // namespace

std::optional<QList<RecipeRecord>> readRecipesJson(const QByteArray& json, Error* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return wrong(
            error,
            QStringLiteral("not valid JSON (at byte %1: %2)").arg(parseError.offset).arg(parseError.errorString()));
    QJsonArray entries;
    if (doc.isArray())
        entries = doc.array();
    else if (doc.object().value(QLatin1String("recipes")).isArray())
        entries = doc.object().value(QLatin1String("recipes")).toArray();
    else
        return wrong(error, QStringLiteral("not a recipe export: no \"recipes\" list"));

    const double now = zelmora::oleNow();
    QList<RecipeRecord> recipes;
    recipes.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject())
            return wrong(error, QStringLiteral("%1 is not a recipe object").arg(entryName(i)));
        const QJsonObject o = entries.at(i).toObject();
        RecipeRecord rec;
        for (const TextField& f : kTextFields) {
            const std::optional<QString> text = textValue(o, f.key, i, error);
            if (!text)
                return std::nullopt;
            rec.*f.member = importText(*text);
        }
        const std::optional<qint16> kind = kindValue(o, i, error);
        if (!kind)
            return std::nullopt;
        rec.DishKind = *kind;
        const std::optional<double> created = stampValue(o, "CreatedOn", i, now, error);
        if (!created)
            return std::nullopt;
        const std::optional<double> updated = stampValue(o, "UpdatedOn", i, now, error);
        if (!updated)
            return std::nullopt;
        rec.CreatedOn = *created;
        rec.UpdatedOn = *updated;
        recipes.append(rec);
    }
    return recipes;
}

} // namespace zlrtool
