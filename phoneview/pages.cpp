#include "phoneview/pages.h"

#include "recipeweb/schema_export.h"
#include "store/dish_kinds.h"
#include "store/oledate.h"
#include "store/text_fields.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <cmath>

namespace phoneview
{

using zelmora::RecipeRecord;
using zelmora::TextField;
using zelmora::textField;

namespace
{

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A stored text's lines as shown, each trimmed, blank lines left out.
QStringList linesOf(const QString& stored)
{
    QStringList lines;
    for (const QString& line : zelmora::shownText(stored).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QString nameOf(const QString& name)
{
    const QString t = name.simplified();
    return t.isEmpty() ? QStringLiteral("（料理名なし）") : t;
}

// The start of every page: the style sheet and, when asked, the script, both from the server
// itself; up is the way from the page's address to the list's ("" or "../").
QByteArray pageHead(const QString& title, const QByteArray& up, bool withScript)
{
    QByteArray html = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      "<meta name=\"color-scheme\" content=\"light dark\">\n"
                      "<meta name=\"referrer\" content=\"no-referrer\">\n"
                      "<title>" +
                      escaped(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + up + "static/app.css\">\n";
    if (withScript)
        html += "<script src=\"" + up + "static/app.js\" defer></script>\n";
    return html;
}

// A group heading among the ingredients or steps: a whole line in brackets, such as
// 【合わせ調味料】 or ＜A＞. Returns the name inside, or nothing.
QString headingOf(const QString& line)
{
    static const QString open = QStringLiteral("【［[＜<《〈〔"), close = QStringLiteral("】］]＞>》〉〕");
    if (line.size() < 3)
        return {};
    const qsizetype kind = open.indexOf(line.front());
    if (kind < 0 || line.back() != close[kind] || line.indexOf(close[kind]) != line.size() - 1)
        return {};
    return line.mid(1, line.size() - 2).trimmed();
}

// The number people type in front of a step: "1." "1)" "(1)" "①" "１．" "STEP 1" "手順1:", or a
// number alone on its line; a decimal such as "1.5倍" or a time such as "1:30" is none. Returns the
// length of the number with the spaces after it, or -1.
qsizetype stepNumberLength(const QString& line)
{
    static const QRegularExpression number(
        QStringLiteral("^(?:(?:step|ステップ|手順)\\s*[0-9０-９]{1,3}\\s*[.．)）:：、]?"
                       "|[0-9０-９]{1,3}(?:[.．:：、](?![0-9０-９])|[)）])"
                       "|[(（][0-9０-９]{1,3}[)）]|[0-9０-９]{1,3}$"
                       "|[\\x{2460}-\\x{2473}\\x{24F5}-\\x{24FE}\\x{2776}-\\x{277F}])\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = number.match(line);
    return m.hasMatch() ? m.capturedLength() : -1;
}

// A line that adds to the step above it: a note ("※ 焦がさないように").
bool isNoteLine(const QString& line)
{
    return line.startsWith(QChar(0x203B));
}

struct Step {
    QString section; // the group heading above the step, if any
    QStringList lines;
};

// The method as steps. When some lines are numbered, a numbered line starts a step and the lines
// after it, up to the next number or heading, belong to it; otherwise each line is a step, a
// note line staying with the one above. The typed numbers are dropped: the list numbers the
// steps itself.
QList<Step> stepsOf(const QString& method)
{
    const QStringList lines = linesOf(method);
    bool numbered = false;
    for (const QString& line : lines)
        numbered = numbered || (headingOf(line).isEmpty() && stepNumberLength(line) >= 0);
    QList<Step> steps;
    QString section;
    bool open = false; // the last step takes the lines that follow
    for (const QString& line : lines) {
        if (const QString heading = headingOf(line); !heading.isEmpty()) {
            section = heading;
            open = false;
            continue;
        }
        const qsizetype number = stepNumberLength(line);
        const QString text = number >= 0 ? line.mid(number) : line;
        const bool continues = open && (numbered ? number < 0 : isNoteLine(line));
        if (!continues) {
            steps.append({section, {}});
            section.clear();
        }
        if (!text.isEmpty())
            steps.back().lines << text;
        open = numbered ? true : !text.isEmpty();
    }
    // A number on a line of its own with nothing after it is no step.
    steps.removeIf([](const Step& s) { return s.lines.isEmpty(); });
    return steps;
}

QByteArray linesHtml(const QStringList& lines)
{
    QByteArray html;
    for (qsizetype i = 0; i < lines.size(); ++i)
        html += (i ? "<br>" : "") + escaped(lines[i]);
    return html;
}

QByteArray sectionStart(const TextField& field, const char* id)
{
    return QByteArray("<section id=\"") + id + "\">\n<h2>" + escaped(field.captionText()) + "</h2>\n";
}

// A field's section of one paragraph, its lines kept; none for a field without text.
void paragraphSection(QByteArray& html, const TextField& field, const char* id, const RecipeRecord& rec)
{
    const QStringList lines = linesOf(rec.*field.member);
    if (lines.isEmpty())
        return;
    html += sectionStart(field, id) + "<p>" + linesHtml(lines) + "</p>\n</section>\n";
}

void ingredientsSection(QByteArray& html, const RecipeRecord& rec)
{
    const QStringList lines = linesOf(rec.Ingredients);
    if (lines.isEmpty())
        return;
    html += sectionStart(textField(&RecipeRecord::Ingredients), "ingredients");
    bool listOpen = false;
    for (const QString& line : lines) {
        if (const QString heading = headingOf(line); !heading.isEmpty()) {
            if (listOpen)
                html += "</ul>\n";
            listOpen = false;
            html += "<h3>" + escaped(heading) + "</h3>\n";
            continue;
        }
        if (!listOpen)
            html += "<ul class=\"checklist\">\n";
        listOpen = true;
        html += "<li><label><input type=\"checkbox\"><span>" + escaped(line) + "</span></label></li>\n";
    }
    if (listOpen)
        html += "</ul>\n";
    html += "</section>\n";
}

void methodSection(QByteArray& html, const RecipeRecord& rec)
{
    const QList<Step> steps = stepsOf(rec.Method);
    if (steps.isEmpty())
        return;
    html += sectionStart(textField(&RecipeRecord::Method), "method") + "<ol id=\"steps\">\n";
    for (const Step& step : steps) {
        html += "<li>";
        if (!step.section.isEmpty())
            html += "<h3>" + escaped(step.section) + "</h3>";
        html += "<p>" + linesHtml(step.lines) + "</p></li>\n";
    }
    html += "</ol>\n</section>\n";
}

QString dateText(double stamp)
{
    if (!std::isfinite(stamp) || stamp <= 0)
        return {};
    QDate date;
    QTime time;
    zelmora::splitOleDate(stamp, &date, &time);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// The cooking mode's screen, shown by the script over the page: one step at a time.
const char kCookView[] = R"(<div id="cook-view" hidden role="dialog" aria-modal="true" aria-label="調理モード">
<div class="cook-bar"><span id="cook-count"></span><span id="cook-awake" hidden>画面オン</span><button type="button" id="cook-close">閉じる</button></div>
<div id="cook-area">
<p id="cook-section"></p>
<p id="cook-step" aria-live="polite"></p>
</div>
<div class="cook-nav"><button type="button" id="cook-back">戻る</button><button type="button" id="cook-next">次へ</button></div>
</div>
)";

QByteArray resource(const char* path)
{
    QFile file(QString::fromLatin1(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The list's own address with a search and a page, HTML-escaped for an attribute.
QByteArray listLink(const QString& query, int page)
{
    QByteArray link = "./";
    QByteArray sep = "?";
    if (!query.isEmpty()) {
        link += sep + "q=" + QUrl::toPercentEncoding(query);
        sep = "&amp;";
    }
    if (page > 1)
        link += sep + "p=" + QByteArray::number(page);
    return link;
}

} // namespace

QByteArray renderList(const ListPage& page)
{
    const bool searching = !page.query.isEmpty();
    QByteArray html = pageHead(
        searching ? QStringLiteral("「%1」の検索結果").arg(page.query) : QStringLiteral("レシピの一覧"), "", false);
    html += "</head>\n<body class=\"list\">\n<header><h1><a href=\"./\">レシピ</a></h1></header>\n<main>\n"
            "<form class=\"search\" method=\"get\" action=\"./\" role=\"search\">\n"
            "<input type=\"search\" name=\"q\" id=\"q\" value=\"" +
            escaped(page.query) +
            "\" placeholder=\"料理名・材料で検索\" aria-label=\"検索する言葉\" enterkeyhint=\"search\" "
            "autocomplete=\"off\">\n<button type=\"submit\">検索</button>\n</form>\n";
    if (searching)
        html += "<p class=\"count\" id=\"count\">「" + escaped(page.query) + "」 " + QByteArray::number(page.total) +
                " 件</p>\n";
    else if (page.total > 0)
        html += "<p class=\"count\" id=\"count\">全 " + QByteArray::number(page.total) + " 件</p>\n";

    if (page.recipes.isEmpty()) {
        if (searching)
            html += "<p class=\"empty\">「" + escaped(page.query) +
                    "」に合うレシピは見つかりませんでした。</p>\n<p class=\"empty\"><a "
                    "href=\"./\">すべてのレシピ</a></p>\n";
        else if (page.total == 0)
            html += "<p class=\"empty\">このレシピ帳にはまだレシピがありません。</p>\n";
        else
            html += "<p class=\"empty\">このページにはレシピがありません。</p>\n<p class=\"empty\"><a "
                    "href=\"./\">最初のページへ</a></p>\n";
    } else {
        html += "<ul class=\"recipes\" id=\"recipes\">\n";
        for (const ListedRecipe& r : page.recipes) {
            html += "<li><a href=\"recipe/" + QByteArray::number(r.number) + "\"><span class=\"name\">" +
                    escaped(nameOf(r.name)) + "</span>";
            if (!r.kind.isEmpty())
                html += "<span class=\"kind\">" + escaped(r.kind) + "</span>";
            html += "</a></li>\n";
        }
        html += "</ul>\n";
    }
    if (page.pageCount > 1) {
        html += "<nav class=\"pager\" aria-label=\"ページ\">";
        if (page.page > 1)
            html += "<a rel=\"prev\" href=\"" + listLink(page.query, page.page - 1) + "\">前へ</a>";
        else
            html += "<span class=\"off\"></span>";
        html += "<span class=\"at\">" + QByteArray::number(page.page) + " / " + QByteArray::number(page.pageCount) +
                "</span>";
        if (page.page < page.pageCount)
            html += "<a rel=\"next\" href=\"" + listLink(page.query, page.page + 1) + "\">次へ</a>";
        else
            html += "<span class=\"off\"></span>";
        html += "</nav>\n";
    }
    html += "</main>\n</body>\n</html>\n";
    return html;
}

QByteArray renderRecipe(int number, const RecipeRecord& recipe)
{
    const QString name = nameOf(linesOf(recipe.DishName).join(QLatin1Char(' ')));
    QByteArray html = pageHead(name, "../", true);
    html += "<script type=\"application/ld+json\">\n" + zelmora::web::schemaJson(recipe) + "\n</script>\n";
    html += "</head>\n<body class=\"recipe\" data-recipe=\"" + QByteArray::number(number) +
            "\">\n<header><a class=\"back\" href=\"../\">‹ レシピの一覧</a></header>\n<main>\n<article>\n<h1>" +
            escaped(name) + "</h1>\n";
    if (recipe.DishKind > 0 && !zelmora::dishKindName(recipe.DishKind).isEmpty())
        html += "<p class=\"kind\">" + escaped(zelmora::dishKindName(recipe.DishKind)) + "</p>\n";
    const QList<Step> steps = stepsOf(recipe.Method);
    if (!steps.isEmpty())
        html += "<p class=\"cook-start\"><button type=\"button\" id=\"cook\" hidden>調理モード</button></p>\n";
    ingredientsSection(html, recipe);
    methodSection(html, recipe);
    paragraphSection(html, textField(&RecipeRecord::Nutrients), "nutrients", recipe);
    paragraphSection(html, textField(&RecipeRecord::Note1), "note1", recipe);
    paragraphSection(html, textField(&RecipeRecord::Note2), "note2", recipe);
    QStringList dates;
    if (const QString d = dateText(recipe.CreatedOn); !d.isEmpty())
        dates << QStringLiteral("作成日: ") + d;
    if (const QString d = dateText(recipe.UpdatedOn); !d.isEmpty())
        dates << QStringLiteral("最終更新日: ") + d;
    if (!dates.isEmpty())
        html += "<p class=\"dates\">" + escaped(dates.join(QStringLiteral("　"))) + "</p>\n";
    html += "</article>\n</main>\n";
    if (!steps.isEmpty())
        html += kCookView;
    html += "</body>\n</html>\n";
    return html;
}

QByteArray renderNotFound()
{
    QByteArray html = pageHead(QStringLiteral("見つかりません"), "../", false);
    html += "</head>\n<body class=\"missing\">\n<main>\n<h1>見つかりません</h1>\n"
            "<p>このページはありません。レシピが消されたか、番号が変わったのかもしれません。</p>\n"
            "<p><a class=\"button\" href=\"../\">レシピの一覧へ</a></p>\n</main>\n</body>\n</html>\n";
    return html;
}

QByteArray styleSheet()
{
    static const QByteArray css = resource(":/phoneview/app.css");
    return css;
}

QByteArray script()
{
    static const QByteArray js = resource(":/phoneview/app.js");
    return js;
}

} // namespace phoneview
