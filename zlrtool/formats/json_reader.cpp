#include "zlrtool/formats/json_reader.h"

#include "store/dish_kinds.h"
#include "store/oledate.h"
#include "zlrtool/recipe_fields.h"
#include "zlrtool/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <nlohmann/json.hpp>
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
    return Text::tr("entry %1").arg(index + 1);
}

std::optional<QString> textValue(const QJsonObject& o, const char* key, int index, Error* error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        return wrong(error, Text::tr("%1: %2 must be text").arg(entryName(index), QLatin1String(key)));
    return v.toString();
}

std::optional<qint16> kindValue(const QJsonObject& o, int index, Error* error)
{
    const QJsonValue v = o.value(QLatin1String("DishKind"));
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != std::trunc(d) || d < -32768 || d > 32767)
            return wrong(error, Text::tr("%1: DishKind must be a whole number from -32768 to 32767, not %2")
                                    .arg(entryName(index), QString::number(d)));
        return qint16(d);
    }
    if (!v.isUndefined() && !v.isNull())
        return wrong(error, Text::tr("%1: DishKind must be a number").arg(entryName(index)));
    const QJsonValue name = o.value(QLatin1String("DishKindName"));
    if (name.isUndefined() || name.isNull())
        return 0; // a new recipe in the editor starts as "(なし)"
    if (!name.isString())
        return wrong(error, Text::tr("%1: DishKindName must be text").arg(entryName(index)));
    if (name.toString().isEmpty())
        return -1;
    for (size_t i = 0; i < zelmora::DISH_KINDS.size(); ++i)
        if (name.toString() == QString::fromUtf16(zelmora::DISH_KINDS[i]))
            return qint16(i);
    return wrong(error, Text::tr("%1: \"%2\" is not a dish kind of the list").arg(entryName(index), name.toString()));
}

// The exact stored value wins unless the date-time beside it was edited.
std::optional<double> stampValue(const QJsonObject& o, const char* key, int index, double now, Error* error)
{
    const QString k = QLatin1String(key);
    const QJsonValue iso = o.value(k);
    const QJsonValue days = o.value(k + QLatin1String("Days"));
    if (!iso.isUndefined() && !iso.isNull() && !iso.isString())
        return wrong(error, Text::tr("%1: %2 must be a date-time text").arg(entryName(index), k));
    if (!days.isUndefined() && !days.isNull() && !days.isDouble())
        return wrong(error, Text::tr("%1: %2Days must be a number").arg(entryName(index), k));
    if (days.isDouble() && (!iso.isString() || iso.toString() == isoStamp(days.toDouble())))
        return days.toDouble();
    if (!iso.isString())
        return now;
    const std::optional<double> v = parseIsoStamp(iso.toString());
    if (!v)
        return wrong(error,
                     Text::tr("%1: %2 \"%3\" is not an ISO 8601 date-time").arg(entryName(index), k, iso.toString()));
    return v;
}

// The recipe of one entry of the list, from the fields it holds.
std::optional<RecipeRecord> entryRecipe(const QJsonObject& o, int i, double now, Error* error)
{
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
    return rec;
}

// The keys an entry is read from; the others are passed over without being kept.
bool isEntryKey(const std::string& key)
{
    for (const TextField& f : kTextFields)
        if (key == f.key)
            return true;
    for (const char* k : {"DishKind", "DishKindName", "CreatedOn", "CreatedOnDays", "UpdatedOn", "UpdatedOnDays"})
        if (key == k)
            return true;
    return false;
}

// Reads the export as a stream of parser events (nlohmann::json's SAX interface), so no
// document is built: each entry of the recipes list is gathered into a small object of the
// fields it is read from, made a recipe and given to visit, and then dropped.
class RecipesHandler
{
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    RecipesHandler(const std::function<void(const RecipeRecord&)>& visit, Error* error)
        : visit_(visit), error_(error), now_(zelmora::oleNow())
    {
    }

    bool null() { return value(QJsonValue(QJsonValue::Null)); }
    bool boolean(bool b) { return value(QJsonValue(b)); }
    bool number_integer(number_integer_t v) { return value(QJsonValue(double(v))); }
    bool number_unsigned(number_unsigned_t v) { return value(QJsonValue(double(v))); }
    bool number_float(number_float_t v, const string_t&) { return value(QJsonValue(v)); }
    bool binary(binary_t&) { return value(QJsonValue(QJsonValue::Null)); }
    bool string(string_t& s)
    {
        if (depth_ == entryDepth() && keep_)
            return value(QJsonValue(QString::fromStdString(s)));
        return value(QJsonValue(QJsonValue::Undefined));
    }

    bool start_object(std::size_t)
    {
        if (depth_ == listDepth_) {
            entry_ = QJsonObject();
        } else {
            if (depth_ == entryDepth() && keep_)
                entry_.insert(key_, QJsonObject()); // not what the field takes: said when the entry ends
            else
                value(QJsonValue(QJsonValue::Undefined));
            if (depth_ == 0)
                rootIsObject_ = true;
        }
        ++depth_;
        return true;
    }

    bool end_object()
    {
        --depth_;
        if (depth_ == listDepth_) {
            if (!failed_) {
                const std::optional<RecipeRecord> rec = entryRecipe(entry_, count_, now_, error_);
                if (!rec)
                    failed_ = true;
                else if (visit_)
                    visit_(*rec);
            }
            ++count_;
        }
        return true;
    }

    bool start_array(std::size_t)
    {
        if (listDepth_ == kNotFound && (depth_ == 0 || (depth_ == 1 && rootIsObject_ && recipesKey_))) {
            listDepth_ = depth_ + 1;
        } else if (depth_ == entryDepth() && keep_) {
            entry_.insert(key_, QJsonArray());
        } else {
            value(QJsonValue(QJsonValue::Undefined));
        }
        ++depth_;
        return true;
    }

    bool end_array()
    {
        --depth_;
        if (listDepth_ > 0 && depth_ == listDepth_ - 1)
            listDepth_ = kClosed; // the list ended: what follows it is passed over
        return true;
    }

    bool key(string_t& k)
    {
        if (depth_ == 1 && rootIsObject_)
            recipesKey_ = k == "recipes";
        if (depth_ == entryDepth()) {
            keep_ = isEntryKey(k);
            if (keep_)
                key_ = QString::fromStdString(k);
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex)
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 14: syntax error while
        // parsing value - unexpected end of input; ...": the part after " - " says what.
        QString what = QString::fromUtf8(ex.what());
        const qsizetype dash = what.indexOf(QLatin1String(" - "));
        if (dash >= 0)
            what = what.mid(dash + 3);
        else if (const qsizetype colon = what.lastIndexOf(QLatin1String(": ")); colon >= 0)
            what = what.mid(colon + 2);
        syntaxError_ =
            Text::tr("not valid JSON (at byte %1: %2)").arg(QString::number(position > 0 ? position - 1 : 0), what);
        return false;
    }

    // After the parse: false when the list or an entry was wrong (error says why).
    bool finish(bool parsed, qsizetype* count)
    {
        if (!parsed) {
            zelmora::fail(error_, {Error::Code::BadContent, 0, {}, syntaxError_});
            return false;
        }
        if (listDepth_ == kNotFound) {
            wrong(error_, Text::tr("not a recipe export: no \"recipes\" list"));
            return false;
        }
        if (failed_)
            return false;
        if (count)
            *count = count_;
        return true;
    }

private:
    // listDepth_ before the list is found and once it has ended: no event is at such a depth.
    static constexpr int kNotFound = -10, kClosed = -20;
    int entryDepth() const { return listDepth_ + 1; }

    // A value that is not an entry's field: an item of the list that is not an object ends
    // the recipes read.
    bool value(const QJsonValue& v)
    {
        if (depth_ == listDepth_) {
            if (!failed_)
                wrong(error_, Text::tr("%1 is not a recipe object").arg(entryName(count_)));
            failed_ = true;
            ++count_;
        } else if (depth_ == entryDepth() && keep_ && !v.isUndefined()) {
            entry_.insert(key_, v);
        } else if (depth_ == 1 && rootIsObject_ && recipesKey_ && listDepth_ == kNotFound) {
            recipesKey_ = false; // "recipes" that is not a list
        }
        return true;
    }

    const std::function<void(const RecipeRecord&)>& visit_;
    Error* error_;
    const double now_;
    int depth_ = 0;             // of the containers open around the next event
    int listDepth_ = kNotFound; // the depth of the entries while the recipes list is open
    bool rootIsObject_ = false;
    bool recipesKey_ = false; // the last key of the top object was "recipes"
    bool keep_ = false;       // the last key of the entry is one it is read from
    QString key_;
    QJsonObject entry_;
    qsizetype count_ = 0;
    bool failed_ = false;
    QString syntaxError_;
};

} // namespace

bool readRecipesJson(const QByteArray& json, const std::function<void(const RecipeRecord&)>& visit, qsizetype* count,
                     Error* error)
{
    RecipesHandler handler(visit, error);
    // The JSON parser alone: nlohmann::json::sax_parse would bring in its binary formats' reader too.
    auto input = nlohmann::detail::input_adapter(json.constData(), json.constData() + json.size());
    nlohmann::detail::parser<nlohmann::json, decltype(input)> parser(std::move(input), nullptr, true, false);
    const bool parsed = parser.sax_parse(&handler, true);
    return handler.finish(parsed, count);
}

} // namespace zlrtool
