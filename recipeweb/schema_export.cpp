/*
 * Turns a stored recipe record into schema.org JSON-LD and into static HTML pages. schemaJson
 * writes JSON text directly through JsonText, which keeps one "first item" flag per open container
 * to place commas, line breaks and indentation. The field writers split each stored field into
 * trimmed lines and read 【heading】 lines and "label: value" lines back into structured properties.
 * recipePage embeds that JSON in a script element of the page head and renders the same fields as
 * sections. IndexPage collects list items between its constructor and finish, which closes the
 * list, so every add must come before finish.
 */
#include "recipeweb/schema_export.h"

#include "recipeweb/schema_import.h"
#include "store/dish_kinds.h"
#include "store/json_string.h"
#include "store/oledate.h"
#include "store/text_fields.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zelmora::web
{
namespace
{

// JSON text written straight into a byte array: far faster than building QJsonObjects for
// a whole file of recipes.
class JsonText
{
public:
    // Both out and indent are held by reference, so each must outlive the writer.
    JsonText(QByteArray& out, const QByteArray& indent) : out_(out), indent_(indent) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // item() writes the comma and line break before the key; afterKey_ then tells the value that
    // follows not to place itself again.
    void key(const char* k)
    {
        item();
        out_ += '"';
        out_ += k;
        out_ += "\": ";
        afterKey_ = true;
    }
    void string(const QString& s)
    {
        value();
        appendJsonString(out_, s, JsonEscape::InScript);
    }
    // An empty text writes neither key nor value, so an absent property is left out instead of
    // appearing as "".
    void field(const char* k, const QString& s)
    {
        if (s.isEmpty())
            return;
        key(k);
        string(s);
    }

private:
    // value() runs first so a nested container gets its comma and line break as an array item, or
    // follows its key on the same line.
    void open(char c)
    {
        value();
        out_ += c;
        first_.push_back(true);
    }
    // The level is popped before newline(), so a closing bracket lines up with its parent. Trace:
    // beginObject, key("a"), string("x"), endObject gives "{", a line of indent plus two spaces
    // holding "a": "x", then a line of indent alone holding "}". An empty container closes on its
    // own line as "[]".
    void close(char c)
    {
        const bool empty = first_.back();
        first_.pop_back();
        if (!empty)
            newline();
        out_ += c;
    }
    // Places a value: after its key, or as the next item of the enclosing array.
    void value()
    {
        if (afterKey_)
            afterKey_ = false;
        else if (!first_.empty())
            item();
    }
    void item()
    {
        if (!first_.back())
            out_ += ',';
        first_.back() = false;
        newline();
    }
    // Indentation is indent_ followed by two spaces per open container; the first line gets no
    // indent_ because nothing is written before its opening bracket.
    void newline()
    {
        out_ += '\n';
        out_ += indent_;
        for (size_t i = 0; i < first_.size(); ++i)
            out_ += "  ";
    }
    QByteArray& out_;
    const QByteArray& indent_;
    // One entry per open container, true until that container's first item is written.
    std::vector<bool> first_;
    bool afterKey_ = false;
};

// Every writer below works on these lines, so none of them ever sees a blank or untrimmed line.
QStringList linesOf(const QString& stored)
{
    QStringList lines;
    for (const QString& line : shownText(stored).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

// "label: value" when the line has that form.
bool labelled(const QString& line, const QString& label, QString* value)
{
    // The colon must follow the label directly; for the label "Fat", the line "Fat: 3 g" gives "3
    // g", while "Fat 3 g" is not labelled.
    if (!line.startsWith(label + QLatin1Char(':')))
        return false;
    *value = line.mid(label.size() + 1).trimmed();
    return true;
}

// The local offset from UTC at a local date and hour, in seconds. Asking the time zone
// rules reads the zone file each time, so each hour is asked once.
int localOffset(QDate date, QTime time)
{
    // The cache is per thread, so no locking is needed; it is keyed by Julian day times 24 plus
    // the hour and is never cleared.
    thread_local QHash<qint64, int> offsets;
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    const auto it = offsets.constFind(key);
    if (it != offsets.constEnd())
        return *it;
    // The offset is taken at half past the hour and used for every minute of that hour.
    const int offset = QDateTime(date, QTime(time.hour(), 30)).offsetFromUtc();
    offsets.insert(key, offset);
    return offset;
}

// An ISO 8601 date-time with the local offset; empty for a stamp that names no time.
QString isoWithOffset(double oleDate)
{
    // A non-finite stamp, or one whose date or time is invalid, gives an empty text, which field()
    // then leaves out.
    if (!std::isfinite(oleDate))
        return {};
    QDate date;
    QTime time;
    splitOleDate(oleDate, &date, &time);
    if (!date.isValid() || !time.isValid())
        return {};
    const int offset = localOffset(date, time);
    const int minutes = std::abs(offset) / 60;
    // Worked example: an offset of 32400 seconds gives 540 minutes and the suffix "+09:00"; an
    // offset of -12600 gives 210 minutes and "-03:30".
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second(), offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return QString::fromLatin1(text);
}

// More than two characters wrapped in 【 and 】 (U+3010, U+3011); "【】" alone is not a heading and is
// written as a step.
bool isHeading(const QString& line)
{
    return line.size() > 2 && line.startsWith(QChar(0x3010)) && line.endsWith(QChar(0x3011));
}

QString headingName(const QString& line)
{
    return line.mid(1, line.size() - 2).trimmed();
}

// A heading closes the open section's list and object, then opens a HowToSection whose
// itemListElement holds the following steps up to the next heading. Steps before the first heading
// sit directly in the top array. The key and array are always written, empty when there are no
// lines.
void writeInstructions(JsonText& j, const QStringList& lines)
{
    j.key("recipeInstructions");
    j.beginArray();
    bool inSection = false;
    for (const QString& line : lines) {
        if (isHeading(line)) {
            if (inSection) {
                j.endArray();
                j.endObject();
            }
            j.beginObject();
            j.key("@type");
            j.string(QStringLiteral("HowToSection"));
            j.field("name", headingName(line));
            j.key("itemListElement");
            j.beginArray();
            inSection = true;
            continue;
        }
        j.beginObject();
        j.key("@type");
        j.string(QStringLiteral("HowToStep"));
        j.field("text", withoutStepNumber(line));
        j.endObject();
    }
    if (inSection) {
        j.endArray();
        j.endObject();
    }
    j.endArray();
}

// Each line takes the first NUTRIENT_LABELS entry it matches; unmatched lines are joined into
// description. A matched line with nothing after its colon writes nothing and is not added to
// description either.
void writeNutrition(JsonText& j, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    j.key("nutrition");
    j.beginObject();
    j.key("@type");
    j.string(QStringLiteral("NutritionInformation"));
    QStringList other;
    for (const QString& line : lines) {
        bool known = false;
        QString value;
        for (const NutrientLabel& l : NUTRIENT_LABELS) {
            if (labelled(line, QString::fromUtf16(l.label), &value)) {
                j.field(l.property, value);
                known = true;
                break;
            }
        }
        if (!known)
            other << line;
    }
    j.field("description", other.join(QLatin1Char('\n')));
    j.endObject();
}

// The times line of Note2: "準備 10分 / 調理 30分", each part a known label and a time.
bool timesLine(const QString& line, QList<std::pair<const char*, QString>>* times)
{
    // Every part between " / " must start with a known label and a space, or the whole line is
    // refused and times is left untouched. Example: "準備 10分 / 調理 30分" gives prepTime PT10M and
    // cookTime PT30M; a value isoDuration cannot read is kept as written.
    const std::pair<const char*, QString> labels[] = {{"prepTime", QString::fromUtf16(label::Prep)},
                                                      {"cookTime", QString::fromUtf16(label::Cook)},
                                                      {"totalTime", QString::fromUtf16(label::Total)}};
    QList<std::pair<const char*, QString>> found;
    for (const QString& part : line.split(QStringLiteral(" / "))) {
        bool known = false;
        for (const auto& [property, name] : labels) {
            if (part.startsWith(name + QLatin1Char(' '))) {
                const QString value = part.mid(name.size() + 1).trimmed();
                const QString iso = isoDuration(value);
                found.append({property, iso.isEmpty() ? value : iso});
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    *times = found;
    return true;
}

// Only the first line of each label is taken, and only the first times line; timesLine is not
// tried once times is filled, so any later duplicates go to text with the other lines.
void writeNote2(JsonText& j, const QStringList& lines)
{
    QString url, author, yield;
    QList<std::pair<const char*, QString>> times;
    QStringList other;
    for (const QString& line : lines) {
        QString value;
        if (url.isEmpty() && labelled(line, QString::fromUtf16(label::Source), &value))
            url = value;
        else if (author.isEmpty() && labelled(line, QString::fromUtf16(label::Author), &value))
            author = value;
        else if (yield.isEmpty() && labelled(line, QString::fromUtf16(label::Yield), &value))
            yield = value;
        else if (!times.isEmpty() || !timesLine(line, &times))
            other << line;
    }
    j.field("isBasedOn", url);
    if (!author.isEmpty()) {
        j.key("author");
        j.beginObject();
        j.key("@type");
        j.string(QStringLiteral("Person"));
        j.field("name", author);
        j.endObject();
    }
    j.field("recipeYield", yield);
    for (const auto& [property, value] : std::as_const(times))
        j.field(property, value);
    j.field("text", other.join(QLatin1Char('\n')));
}

QString escapedHtml(const QString& text)
{
    return text.toHtmlEscaped();
}

// The print rules hide the navigation link and let the body use the full page width.
const char kStyle[] =
    R"(body{font-family:"Noto Sans CJK JP","IPAexGothic","Hiragino Sans",sans-serif;max-width:42em;margin:2em auto;padding:0 1em;line-height:1.7;color:#222}
h1{font-size:1.6em;border-bottom:2px solid #b5522b;padding-bottom:.2em}
h2{font-size:1.15em;color:#b5522b;margin:1.4em 0 .4em}
h3{font-size:1em;margin:.8em 0 .2em}
.meta{color:#555;font-size:.9em}
ul,ol{padding-left:1.6em}
nav{font-size:.9em}
@media print{nav{display:none}body{margin:0;max-width:none}a{color:inherit;text-decoration:none}h2{break-after:avoid}}
)";

// The head is left open: callers append what else belongs in it and then close it.
QByteArray pageHead(const QString& title)
{
    return QByteArrayLiteral("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>") +
           escapedHtml(title).toUtf8() + QByteArrayLiteral("</title>\n<style>\n") + kStyle +
           QByteArrayLiteral("</style>\n");
}

// The start of a field's section, headed by its caption.
QByteArray sectionStart(const TextField& field)
{
    return "<section>\n<h2>" + escapedHtml(field.captionText()).toUtf8() + "</h2>\n";
}

// A field's section of one paragraph, its lines kept; none for a field without text.
void paragraphSection(QByteArray& html, const TextField& field, const RecipeRecord& rec)
{
    // field.member points to the record's text member for this field.
    const QStringList lines = linesOf(rec.*field.member);
    if (lines.isEmpty())
        return;
    html += sectionStart(field) + "<p>";
    for (qsizetype i = 0; i < lines.size(); ++i)
        html += (i ? "<br>\n" : "") + escapedHtml(lines[i]).toUtf8();
    html += "</p>\n</section>\n";
}

} // namespace

// name, recipeIngredient and recipeInstructions are always written, even empty; other properties
// appear only when they have text.
QByteArray schemaJson(const RecipeRecord& rec, const QByteArray& indent)
{
    QByteArray out;
    out.reserve(1024);
    JsonText j(out, indent);
    j.beginObject();
    j.key("@context");
    j.string(QStringLiteral("https://schema.org"));
    j.key("@type");
    j.string(QStringLiteral("Recipe"));
    j.key("name");
    j.string(linesOf(rec.DishName).join(QLatin1Char(' ')));
    j.field("description", linesOf(rec.Note1).join(QLatin1Char('\n')));
    // A kind with no name is left out, as field() skips empty text.
    if (rec.DishKind > 0)
        j.field("recipeCategory", dishKindName(rec.DishKind));
    j.key("recipeIngredient");
    j.beginArray();
    for (const QString& line : linesOf(rec.Ingredients))
        j.string(line);
    j.endArray();
    writeInstructions(j, linesOf(rec.Method));
    writeNutrition(j, linesOf(rec.Nutrients));
    writeNote2(j, linesOf(rec.Note2));
    j.field("datePublished", isoWithOffset(rec.CreatedOn));
    j.field("dateModified", isoWithOffset(rec.UpdatedOn));
    j.endObject();
    return out;
}

QString recipePageName(int n)
{
    // The width of 5 is a minimum: 7 gives "recipe-00007.html", while 123456 gives
    // "recipe-123456.html" in full.
    return QStringLiteral("recipe-%1.html").arg(n, 5, 10, QLatin1Char('0'));
}

QByteArray recipePage(const RecipeRecord& rec, const QString& indexFile)
{
    const QString name = linesOf(rec.DishName).join(QLatin1Char(' '));
    QByteArray html = pageHead(name);
    html += "<script type=\"application/ld+json\">\n" + schemaJson(rec) + "\n</script>\n</head>\n<body>\n";
    html += "<nav><a href=\"" + escapedHtml(indexFile).toUtf8() + "\">レシピの一覧</a></nav>\n<article>\n";
    html += "<h1>" + escapedHtml(name).toUtf8() + "</h1>\n<p class=\"meta\">";
    QStringList meta;
    if (rec.DishKind > 0 && !dishKindName(rec.DishKind).isEmpty())
        meta << QStringLiteral("料理の種類: ") + dishKindName(rec.DishKind);
    QDate date;
    QTime time;
    if (std::isfinite(rec.CreatedOn)) {
        splitOleDate(rec.CreatedOn, &date, &time);
        meta << QStringLiteral("作成日: ") + date.toString(Qt::ISODate);
    }
    if (std::isfinite(rec.UpdatedOn)) {
        splitOleDate(rec.UpdatedOn, &date, &time);
        meta << QStringLiteral("最終更新日: ") + date.toString(Qt::ISODate);
    }
    // The meta items are joined with an ideographic space; only the dates of the stamps are shown,
    // not their times.
    html += escapedHtml(meta.join(QStringLiteral("　"))).toUtf8() + "</p>\n";
    paragraphSection(html, textField(&RecipeRecord::Note1), rec);

    const QStringList ingredients = linesOf(rec.Ingredients);
    if (!ingredients.isEmpty()) {
        html += sectionStart(textField(&RecipeRecord::Ingredients)) + "<ul>\n";
        for (const QString& line : ingredients)
            html += "<li>" + escapedHtml(line).toUtf8() + "</li>\n";
        html += "</ul>\n</section>\n";
    }
    const QStringList method = linesOf(rec.Method);
    if (!method.isEmpty()) {
        html += sectionStart(textField(&RecipeRecord::Method));
        // step counts across sections, so numbering runs on: three steps, a heading and one more
        // step give a second list opened as <ol start="4">.
        int step = 0;
        bool listOpen = false;
        for (const QString& line : method) {
            if (isHeading(line)) {
                if (listOpen)
                    html += "</ol>\n";
                listOpen = false;
                html += "<h3>" + escapedHtml(headingName(line)).toUtf8() + "</h3>\n";
                continue;
            }
            if (!listOpen)
                html += step ? "<ol start=\"" + QByteArray::number(step + 1) + "\">\n" : QByteArray("<ol>\n");
            listOpen = true;
            ++step;
            html += "<li>" + escapedHtml(withoutStepNumber(line)).toUtf8() + "</li>\n";
        }
        if (listOpen)
            html += "</ol>\n";
        html += "</section>\n";
    }
    paragraphSection(html, textField(&RecipeRecord::Nutrients), rec);
    paragraphSection(html, textField(&RecipeRecord::Note2), rec);
    html += "</article>\n</body>\n</html>\n";
    return html;
}

IndexPage::IndexPage(const QString& title)
{
    // The ordered list stays open until finish().
    html_ = pageHead(title) + "</head>\n<body>\n<h1>" + escapedHtml(title).toUtf8() + "</h1>\n<ol class=\"recipes\">\n";
}

void IndexPage::add(int n, const RecipeRecord& rec)
{
    // A recipe with text but no name still gets a link to click.
    QString name = linesOf(rec.DishName).join(QLatin1Char(' '));
    if (name.isEmpty())
        name = QStringLiteral("（料理名なし）");
    // value makes the shown number match the file's number even when numbers skip.
    html_ += "<li value=\"" + QByteArray::number(n) + "\"><a href=\"" + recipePageName(n).toUtf8() + "\">" +
             escapedHtml(name).toUtf8() + "</a></li>\n";
}

// Returns a closed copy; html_ itself is left as it was.
QByteArray IndexPage::finish()
{
    return html_ + "</ol>\n</body>\n</html>\n";
}

} // namespace zelmora::web
