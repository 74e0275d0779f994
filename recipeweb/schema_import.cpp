/*
 * Converts a schema.org Recipe JSON object into a RecipeRecord. Each field's lines are collected
 * from its JSON value (a text, a number, an object's name or text, or a list), with markup removed
 * through plainText and plainLines. fitted then keeps the whole lines that fit the field's width
 * in code page 932, reporting any cut in dropped. Instructions pass through MethodLines, which
 * numbers steps, turns sections and title-like lines into 【heading】 lines and sets tips aside;
 * note2Lines adds those tips after the source, author, yield and times. recipesFromFile reads a
 * file with readRecipeFile and converts each recipe found with its own HTML headings.
 */
#include "recipeweb/schema_import.h"

#include "recipeweb/kind_table.h"
#include "recipeweb/page_reader.h"
#include "recipeweb/plain_text.h"
#include "store/cp932.h"
#include "store/oledate.h"
#include "store/storable_text.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace zelmora::web
{
namespace
{

// Bounds the recursion of addInstructions over nested lists and sections; anything deeper is
// ignored.
constexpr int kMaxDepth = 32;
// A line of steps longer than this is a step, not a section's name.
constexpr qsizetype kMaxSectionName = 40;

// 15 significant digits: 4 gives "4" and 2.5 gives "2.5", with no exponent or trailing zeros for
// ordinary amounts.
QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

// The plain text a value stands for: a text, a number, or an object's name or text.
QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return plainText(v.toString());
    if (v.isDouble())
        return numberText(v.toDouble());
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (const char* key : {"name", "text", "@value"})
            if (o.value(QLatin1String(key)).isString() || o.value(QLatin1String(key)).isDouble())
                return textOf(o.value(QLatin1String(key)));
        return {};
    }
    if (v.isArray()) {
        QStringList parts;
        for (const QJsonValue& item : v.toArray())
            if (const QString t = textOf(item); !t.isEmpty())
                parts << t;
        return parts.join(QStringLiteral("、"));
    }
    return {};
}

// The lines of a text value; other values give their text as one line.
QStringList linesOf(const QJsonValue& v)
{
    // Only a text keeps its line breaks: the list ["a", "b"] becomes the single line "a、b".
    return v.isString() ? plainLines(v.toString()) : tidyLines(textOf(v));
}

QString oneLine(const QString& text)
{
    return plainLines(text).join(QLatin1Char(' '));
}

// Line breaks that plainText leaves inside the text become spaces.
QString oneLineOf(const QJsonValue& v)
{
    return textOf(v).split(QLatin1Char('\n')).join(QLatin1Char(' '));
}

// Terms of a category or keyword list: a list, or a text of terms split at commas.
QStringList termsOf(const QJsonValue& v)
{
    QStringList terms;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            terms << termsOf(item);
    } else if (v.isString()) {
        static const QRegularExpression separators(QStringLiteral("[,、，]"));
        for (const QString& t : plainText(v.toString()).split(separators, Qt::SkipEmptyParts))
            terms << t.trimmed();
    } else if (v.isObject()) {
        terms << oneLineOf(v);
    }
    return terms;
}

// ---- Method ----

} // namespace

// The pattern removes an optional step prefix and a number of up to three digits with a period not
// followed by a digit, a bracket, a colon or a comma after it, or a circled number ① to ⑳. "2.
// Boil" gives "Boil", while "1.5 cups" and "10 minutes" stay as they are. A line that is nothing
// but a number is returned unchanged, not emptied.
QString withoutStepNumber(const QString& line)
{
    // Most lines start with none: only those that start with a digit, a circled number or a
    // letter of "step" go through the pattern.
    const QChar first = line.isEmpty() ? QChar() : line.front();
    if (!first.isDigit() && !(first.unicode() >= 0x2460 && first.unicode() <= 0x2473) &&
        first.toLower() != QLatin1Char('s') && first != QChar(0x30B9))
        return line;
    static const QRegularExpression number(
        QStringLiteral(
            "^(?:(?:step|stap|ステップ)\\s*)?(?:\\d{1,3}(?:[.．](?!\\d)|[)）:：、])|[\\x{2460}-\\x{2473}])\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = line;
    t.remove(number);
    return t.isEmpty() ? line : t;
}

namespace
{

// A line that only numbers the step after it ("Stap 1:", "STEP 2", "3.").
bool isStepNumberOnly(const QString& line)
{
    static const QRegularExpression number(
        QStringLiteral("^(?:(?:step|stap|ステップ|手順)\\s*)?(?:\\d{1,3}|[\\x{2460}-\\x{2473}])\\s*[.．)）:：、]?$"),
        QRegularExpression::CaseInsensitiveOption);
    return number.match(line).hasMatch();
}

// The length of the tip label a line starts with ("Tip:", "【ポイント】", "コツ："), or -1.
qsizetype tipLabelLength(const QString& line)
{
    static const QRegularExpression tip(QStringLiteral("^[\\[【<＜(（■●◆◇★☆*＊・]?\\s*(?:(?:tips?|hint|ヒント|ポイント|"
                                                       "コツ|メモ|memo)(?:\\s*[:：】\\]>＞)）]|\\s|$)"
                                                       "|note\\s*[:：])\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tip.match(line);
    return m.hasMatch() ? m.capturedLength() : -1;
}

// A line that ends as a title does, without a sentence's closing mark.
bool endsAsTitle(const QString& line)
{
    static const QString closing = QStringLiteral("。．.!！?？:：…)）」");
    return !line.isEmpty() && !closing.contains(line.back());
}

// NFKC folding, collapsed white space and case folding let full-width and half-width forms, and
// different letter cases, compare equal.
QString foldedName(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).simplified().toCaseFolded();
}

// lines holds the Method field as it is stored: "n. text" steps and 【heading】 lines. steps counts
// across all sections, so numbering runs through the whole method.
struct MethodLines {
    QStringList lines;
    QStringList tips;
    QString dishName; // foldedName of the recipe's name
    int steps = 0;

    // A line with a tip label goes to tips instead; any other line has its own number removed and
    // is renumbered, so the third step "③ 煮る" becomes "3. 煮る".
    void step(const QString& text)
    {
        if (tipLabelLength(text) >= 0) {
            tips << text;
            return;
        }
        const QString t = withoutStepNumber(text);
        if (!t.isEmpty())
            lines << QStringLiteral("%1. %2").arg(++steps).arg(t);
    }
    // A tip without its own label is given the Tip label, so it still reads as a tip in Note2.
    void tip(const QString& text)
    {
        if (!text.isEmpty())
            tips << (tipLabelLength(text) >= 0 ? text : QString::fromUtf16(label::Tip) + QStringLiteral(": ") + text);
    }
    // Brackets already present are removed first, so "【A】" is not wrapped twice.
    void heading(const QString& text)
    {
        QString t = text;
        if (t.startsWith(QChar(0x3010)) && t.endsWith(QChar(0x3011)))
            t = t.mid(1, t.size() - 2).trimmed();
        if (!t.isEmpty())
            lines << QChar(0x3010) + t + QChar(0x3011);
    }

    // Steps given as one text, a line each. Lines that only number a step are left out, and
    // so is a first line that repeats the recipe's name. A tip line goes to the tips, with the
    // line after it when the tip line is a title. A short line that ends as a title is a
    // section's name when the text shows its steps apart from such names: it numbers its steps
    // on lines of their own, or ends most of its lines as sentences do.
    void textLines(const QStringList& text)
    {
        // Worked example: six lines, none of them a bare number, four ending in "。" give 2 × 4 = 8
        // > 6, so titles stand out; with only two sentences, 4 > 6 fails and title-like lines stay
        // steps.
        int marked = 0, sentences = 0;
        for (const QString& line : text) {
            marked += isStepNumberOnly(line);
            sentences += !isStepNumberOnly(line) && !endsAsTitle(line);
        }
        const bool titlesStandOut = marked > 0 || 2 * sentences > text.size() - marked;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString& line = text[i];
            const bool hasNext = i + 1 < text.size();
            // The recipe's name is skipped only as the first line and only when other lines follow
            // it.
            if (isStepNumberOnly(line) || (i == 0 && hasNext && foldedName(line) == dishName))
                continue;
            if (const qsizetype label = tipLabelLength(line); label >= 0) {
                tips << line;
                const QString rest = line.mid(label);
                // The next line is taken as the tip's text when the label stands alone or is
                // title-like, but not when that line is a bare number or another tip.
                if (hasNext && (rest.isEmpty() || (titlesStandOut && endsAsTitle(rest))) &&
                    !isStepNumberOnly(text[i + 1]) && tipLabelLength(text[i + 1]) < 0)
                    tips << text[++i];
                continue;
            }
            // A line right after a bare step number is always a step, never a heading.
            const bool numbered = i > 0 && isStepNumberOnly(text[i - 1]);
            if (!numbered && hasNext && titlesStandOut && endsAsTitle(line) && line.size() <= kMaxSectionName) {
                heading(line);
                continue;
            }
            step(line);
        }
    }
};

// For an object the checks run in order: section, tip, an object with text (which is used even
// when it also has itemListElement), an object with itemListElement, then name. A string goes
// through textLines, while an object's text becomes a single step.
void addInstructions(const QJsonValue& v, MethodLines& m, int depth)
{
    if (depth > kMaxDepth)
        return;
    if (v.isString()) {
        m.textLines(plainLines(v.toString()));
    } else if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            addInstructions(item, m, depth + 1);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        const QJsonValue items = o.value(QLatin1String("itemListElement"));
        const QJsonValue type = o.value(QLatin1String("@type"));
        if (hasSchemaType(type, QStringLiteral("HowToSection"))) {
            m.heading(oneLineOf(o.value(QLatin1String("name"))));
            addInstructions(items, m, depth + 1);
        } else if (hasSchemaType(type, QStringLiteral("HowToTip"))) {
            const QJsonValue text = o.value(QLatin1String("text"));
            m.tip(oneLineOf(text.isUndefined() ? o.value(QLatin1String("name")) : text));
        } else if (o.value(QLatin1String("text")).isString()) {
            m.step(oneLine(o.value(QLatin1String("text")).toString()));
        } else if (!items.isUndefined()) {
            addInstructions(items, m, depth + 1);
        } else if (o.value(QLatin1String("name")).isString()) {
            m.step(oneLine(o.value(QLatin1String("name")).toString()));
        }
    }
}

// ---- Ingredients ----

QStringList ingredientLines(const QJsonValue& v)
{
    // Each list item becomes one line and a text is split into lines; any other value gives no
    // lines.
    QStringList lines;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            if (const QString t = oneLineOf(item); !t.isEmpty())
                lines << t;
    } else if (v.isString()) {
        lines = plainLines(v.toString());
    }
    return lines;
}

// headings must be ordered by before. A heading placed at or past the end of the ingredients is
// never written. Example: headings A before 0 and B before 2 over x, y, z give 【A】, x, y, 【B】, z.
QStringList withHeadings(const QStringList& ingredients, const QList<IngredientHeading>& headings)
{
    QStringList lines;
    qsizetype next = 0;
    for (qsizetype i = 0; i < ingredients.size(); ++i) {
        for (; next < headings.size() && headings[next].before <= i; ++next)
            if (headings[next].before == i && !headings[next].text.isEmpty())
                lines << QChar(0x3010) + headings[next].text + QChar(0x3011);
        lines << ingredients[i];
    }
    return lines;
}

// ---- Note 2 ----

std::optional<double> durationSeconds(const QString& iso)
{
    // Weeks, days, hours, minutes and seconds, each optional, with decimals marked by "." or ",".
    // "P" and "PT" are refused by the length and trailing-T checks. "PT1H30M" gives 3600 + 1800 =
    // 5400; a missing part's empty capture reads as 0.
    static const QRegularExpression re(
        QStringLiteral(
            "^P(?:(\\d+(?:[.,]\\d+)?)W)?(?:(\\d+(?:[.,]\\d+)?)D)?(?:T(?:(\\d+(?:[.,]\\d+)?)H)?(?:(\\d+(?:[.,]\\d+)?)M)?"
            "(?:(\\d+(?:[.,]\\d+)?)S)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString s = iso.trimmed();
    const QRegularExpressionMatch m = re.match(s);
    if (s.size() < 3 || !m.hasMatch() || s.endsWith(QLatin1Char('T'), Qt::CaseInsensitive))
        return std::nullopt;
    const double unit[] = {7 * 86400.0, 86400.0, 3600.0, 60.0, 1.0};
    double total = 0;
    for (int i = 0; i < 5; ++i)
        total += QString(m.captured(i + 1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * unit[i];
    return total;
}

QString japaneseDuration(double seconds)
{
    // Rounded to whole seconds, with zero units left out: 5400 gives "1時間30分" and 90061 gives
    // "1日1時間1分1秒", while less than half a second gives empty text.
    qint64 s = qint64(std::llround(seconds));
    QString out;
    const struct {
        qint64 size;
        const char16_t* unit;
    } units[] = {{86400, u"日"}, {3600, u"時間"}, {60, u"分"}, {1, u"秒"}};
    for (const auto& u : units) {
        if (s >= u.size) {
            out += QString::number(s / u.size) + QString::fromUtf16(u.unit);
            s %= u.size;
        }
    }
    return out;
}

QString yieldText(const QJsonValue& v)
{
    // From a list, the first text item that does not read as a number wins; failing that, the
    // first item. ["4", "4 servings"] gives "4 servings", while ["4"] or the number 4 gives "4人分".
    QJsonValue chosen = v;
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        chosen = a.isEmpty() ? QJsonValue() : a.first();
        for (const QJsonValue& item : a)
            if (item.isString() && !oneLineOf(item).isEmpty() && oneLineOf(item).toDouble() == 0) {
                chosen = item;
                break;
            }
    }
    QString t = oneLineOf(chosen);
    // A bare count of servings.
    static const QRegularExpression count(QStringLiteral("^\\d+$"));
    if (count.match(t).hasMatch())
        t += QStringLiteral("人分");
    return t;
}

QString firstUrl(const QJsonValue& v)
{
    // Only a list's first item is read, and an object's @id comes before its url.
    if (v.isArray())
        return v.toArray().isEmpty() ? QString() : firstUrl(v.toArray().first());
    if (v.isObject()) {
        // A CreativeWork (isBasedOn) may name its address as url rather than @id.
        const QString id = firstUrl(v.toObject().value(QLatin1String("@id")));
        return id.isEmpty() ? firstUrl(v.toObject().value(QLatin1String("url"))) : id;
    }
    return v.isString() ? oneLine(v.toString()) : QString();
}

QStringList note2Lines(const QJsonObject& r, const QString& pageUrl, const QStringList& tips)
{
    // Lines come in the order source, author, yield, one times line, the text lines, then the
    // tips; labels whose value is empty are left out.
    QStringList lines;
    auto add = [&](const char16_t* label, const QString& value) {
        if (!value.isEmpty())
            lines << QString::fromUtf16(label) + QStringLiteral(": ") + value;
    };
    // The source: isBasedOn names the recipe's origin (as export writes it), url the page itself.
    QString url = firstUrl(r.value(QLatin1String("isBasedOn")));
    if (url.isEmpty())
        url = firstUrl(r.value(QLatin1String("url")));
    if (url.isEmpty())
        url = pageUrl;
    add(label::Source, url);
    add(label::Author, oneLineOf(r.value(QLatin1String("author"))));
    add(label::Yield, yieldText(r.value(QLatin1String("recipeYield"))));
    QStringList times;
    for (const auto& [key, name] : {std::pair{"prepTime", label::Prep}, std::pair{"cookTime", label::Cook},
                                    std::pair{"totalTime", label::Total}}) {
        const QString value = oneLineOf(r.value(QLatin1String(key)));
        if (value.isEmpty())
            continue;
        // A duration that parses is written in Japanese units; one that does not is kept as the
        // page gives it.
        const std::optional<double> seconds = durationSeconds(value);
        if (seconds && *seconds < 1)
            continue; // "PT0M": the page gives no time
        times << QString::fromUtf16(name) + QLatin1Char(' ') + (seconds ? japaneseDuration(*seconds) : value);
    }
    if (!times.isEmpty())
        lines << times.join(QStringLiteral(" / "));
    lines << linesOf(r.value(QLatin1String("text")));
    lines << tips;
    return lines;
}

// ---- Nutrients ----

QStringList nutrientLines(const QJsonValue& value)
{
    // Only a list's first item is read; any non-object gives an empty object, so only description
    // lines, if any, remain.
    const QJsonObject n =
        value.isArray() && !value.toArray().isEmpty() ? value.toArray().first().toObject() : value.toObject();
    QStringList lines;
    for (const NutrientLabel& l : NUTRIENT_LABELS)
        if (const QString v = oneLineOf(n.value(QLatin1String(l.property))); !v.isEmpty())
            lines << QString::fromUtf16(l.label) + QStringLiteral(": ") + v;
    lines << linesOf(n.value(QLatin1String("description")));
    return lines;
}

// ---- Dates ----

std::optional<double> stampOf(const QJsonValue& v)
{
    // Tried in turn: ISO with milliseconds, the same with a space for the T, and then the first
    // ten characters as a date at midnight. A timed value is moved to local time and its
    // milliseconds dropped; anything else gives no stamp.
    const QString s = oneLineOf(v).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(QString(s).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        return toOleDate(d, QTime(0, 0));
    }
    if (t.timeSpec() != Qt::LocalTime)
        t = t.toLocalTime();
    const QTime time = t.time();
    return toOleDate(t.date(), QTime(time.hour(), time.minute(), time.second()));
}

// The first whole lines that fit the field's width in code page 932 with CR LF between them,
// without a 【heading】 at their end; at least the first line, which the store cuts at a
// character when it is wider.
QString fitted(const QStringList& lines, const TextField& field, QList<DroppedLines>* dropped)
{
    // Worked example: a width of 20 and lines of 8, 8 and 5 bytes keep two lines, since 8 + 2 + 8
    // = 18 fits and adding 2 + 5 gives 25. The cut is reported with the total and kept counts; no
    // lines keep none and report nothing.
    qsizetype used = 0;
    qsizetype kept = 0;
    for (; kept < lines.size(); ++kept) {
        // Measured as stored: after the conversion every import makes (½ to 1/2, ♥ dropped).
        used += (kept ? 2 : 0) + cp932::encode(cp932::storableText(lines[kept]).text).size();
        if (used > field.width)
            break;
    }
    // A heading whose lines are left out is left out with them.
    if (kept > 1 && kept < lines.size() && lines[kept - 1].startsWith(QChar(0x3010)) &&
        lines[kept - 1].endsWith(QChar(0x3011)))
        --kept;
    // At least one line is kept when there is any, even if it is wider than the field.
    kept = std::max<qsizetype>(kept, std::min<qsizetype>(lines.size(), 1));
    if (kept < lines.size() && dropped)
        dropped->append({&field, int(lines.size()), int(kept)});
    return storedText(lines.mid(0, kept).join(QLatin1Char('\n')));
}

} // namespace

// Unlike note2Lines, which leaves a zero time out, a time under a second gives "0分" here; text
// that is not a duration gives empty text.
QString durationText(const QString& iso)
{
    const std::optional<double> s = durationSeconds(iso);
    if (!s)
        return {};
    return *s < 1 ? QStringLiteral("0分") : japaneseDuration(*s);
}

// The reverse of japaneseDuration: "1時間30分" gives "PT1H30M" and "2日" gives "P2D". All groups are
// optional, so empty text is refused explicitly, as is any text with other characters.
QString isoDuration(const QString& japanese)
{
    static const QRegularExpression re(QStringLiteral("^(?:(\\d+)日)?(?:(\\d+)時間)?(?:(\\d+)分)?(?:(\\d+)秒)?$"));
    const QString s = japanese.trimmed();
    const QRegularExpressionMatch m = re.match(s);
    if (s.isEmpty() || !m.hasMatch())
        return {};
    QString out = QStringLiteral("P");
    if (!m.captured(1).isEmpty())
        out += m.captured(1) + QLatin1Char('D');
    QString time;
    for (const auto& [i, unit] : {std::pair{2, 'H'}, std::pair{3, 'M'}, std::pair{4, 'S'}})
        if (!m.captured(i).isEmpty())
            time += m.captured(i) + QLatin1Char(unit);
    if (!time.isEmpty())
        out += QLatin1Char('T') + time;
    return out;
}

QStringList ingredientLinesOf(const QJsonObject& r)
{
    // The older ingredients property is used only when recipeIngredient is missing or null; an
    // empty list does not fall back to it.
    QJsonValue ingredients = r.value(QLatin1String("recipeIngredient"));
    if (ingredients.isUndefined() || ingredients.isNull())
        ingredients = r.value(QLatin1String("ingredients"));
    return ingredientLines(ingredients);
}

RecipeRecord recipeFromSchema(const QJsonObject& r, const QString& pageUrl, double now,
                              const QList<IngredientHeading>& headings, QList<DroppedLines>* dropped)
{
    // The name is stored without fitting. Instructions are read before Note2 because their tips
    // are written there. UpdatedOn is always now, and CreatedOn falls back to now when there is no
    // usable datePublished.
    RecipeRecord rec;
    rec.DishName = storedText(oneLineOf(r.value(QLatin1String("name"))));
    rec.Ingredients =
        fitted(withHeadings(ingredientLinesOf(r), headings), textField(&RecipeRecord::Ingredients), dropped);
    MethodLines method;
    method.dishName = foldedName(oneLineOf(r.value(QLatin1String("name"))));
    addInstructions(r.value(QLatin1String("recipeInstructions")), method, 0);
    rec.Method = fitted(method.lines, textField(&RecipeRecord::Method), dropped);
    rec.Note1 = fitted(linesOf(r.value(QLatin1String("description"))), textField(&RecipeRecord::Note1), dropped);
    rec.Note2 = fitted(note2Lines(r, pageUrl, method.tips), textField(&RecipeRecord::Note2), dropped);
    rec.Nutrients =
        fitted(nutrientLines(r.value(QLatin1String("nutrition"))), textField(&RecipeRecord::Nutrients), dropped);
    rec.DishKind =
        qint16(kindFor(termsOf(r.value(QLatin1String("recipeCategory"))), termsOf(r.value(QLatin1String("keywords"))),
                       termsOf(r.value(QLatin1String("recipeCuisine")))));
    rec.CreatedOn = stampOf(r.value(QLatin1String("datePublished"))).value_or(now);
    rec.UpdatedOn = now;
    return rec;
}

bool recipesFromFile(const QString& path, double now, ImportedRecipes* out, Error* error)
{
    *out = {};
    FoundRecipes found;
    const bool ok = readRecipeFile(path, &found, error);
    out->charset = found.charset;
    out->mhtml = found.mhtml;
    out->notes = found.notes;
    for (qsizetype i = 0; i < found.recipes.size(); ++i) {
        QList<DroppedLines> dropped;
        out->recipes << recipeFromSchema(found.recipes[i], found.pageUrl, now, found.headings.value(i), &dropped);
        out->dropped << dropped;
    }
    return ok;
}

} // namespace zelmora::web
