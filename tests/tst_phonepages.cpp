// The phone view's pages, read back with libxml2's HTML parser as a browser reads them: hostile
// texts stay text, nothing inline that the Content-Security-Policy forbids, the steps as the cook
// reads them, the ingredients' headings, the list's paging links, the JSON-LD.
#include "phoneview/pages.h"
#include "store/oledate.h"
#include "store/text_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <libxml/HTMLparser.h>
#include <memory>

using namespace zelmora;
using phoneview::ListedRecipe;
using phoneview::ListPage;

namespace
{

// A page parsed as HTML, with the few ways of looking into it the tests need.
class Page
{
public:
    // Parses with libxml2's lenient HTML parser, which builds a tree from broken markup much as a
    // browser does. Errors and warnings are silenced and network fetches are refused. The
    // unique_ptr frees the document with xmlFreeDoc. If parsing fails, doc_ stays null and
    // parsed() reports it.
    explicit Page(const QByteArray& html)
        : doc_(htmlReadMemory(html.constData(), int(html.size()), "page.html", "UTF-8",
                              HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
               xmlFreeDoc)
    {
    }
    bool parsed() const { return doc_ != nullptr; }

    // Visits every element, depth first in document order, starting at the root element. walk
    // passes only element nodes, so text and comment nodes never reach fn.
    void forEach(const std::function<void(xmlNode*)>& fn) const { walk(xmlDocGetRootElement(doc_.get()), fn); }
    QList<xmlNode*> elements(const char* name) const
    {
        QList<xmlNode*> found;
        forEach([&](xmlNode* n) {
            // The comparison ignores case because HTML element names do. Every match is kept, in
            // document order.
            if (xmlStrcasecmp(n->name, BAD_CAST name) == 0)
                found << n;
        });
        return found;
    }
    xmlNode* byId(const char* id) const
    {
        xmlNode* found = nullptr;
        forEach([&](xmlNode* n) {
            // Keeps the first element with that id and ignores later duplicates, though the walk
            // still visits every element. attr gives a null QString for a missing attribute, so
            // elements without an id never match.
            if (!found && attr(n, "id") == QLatin1String(id))
                found = n;
        });
        return found;
    }
    QStringList texts(const char* name) const
    {
        QStringList t;
        for (xmlNode* n : elements(name))
            t << text(n);
        return t;
    }

    // xmlNodeGetContent joins the text of all descendants. An element with nested markup therefore
    // yields its text without tags, e.g. "料理1" followed by its kind inside one link. The caller
    // owns the returned buffer, so it is freed here.
    static QString text(xmlNode* n)
    {
        xmlChar* c = xmlNodeGetContent(n);
        const QString t = QString::fromUtf8(reinterpret_cast<const char*>(c));
        xmlFree(c);
        return t;
    }
    // A missing attribute gives a null QString. A present but empty value gives an empty, non-null
    // one.
    static QString attr(xmlNode* n, const char* name)
    {
        xmlChar* c = xmlGetProp(n, BAD_CAST name);
        const QString t = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)) : QString();
        xmlFree(c);
        return t;
    }
    // Checks only whether the attribute is present, so a valueless boolean attribute such as
    // hidden counts.
    static bool hasAttr(xmlNode* n, const char* name) { return xmlHasProp(n, BAD_CAST name) != nullptr; }

    // The JSON-LD block's object.
    QJsonObject jsonLd(QJsonParseError* error) const
    {
        // Only the first script typed application/ld+json is parsed. With none on the page, an
        // empty object comes back and error is not written.
        for (xmlNode* n : elements("script"))
            if (attr(n, "type") == QLatin1String("application/ld+json"))
                return QJsonDocument::fromJson(text(n).toUtf8(), error).object();
        return {};
    }

private:
    // Siblings are followed in the loop, and the function recurses only into element children.
    // Recursion depth therefore equals the depth of element nesting.
    static void walk(xmlNode* n, const std::function<void(xmlNode*)>& fn)
    {
        for (; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                fn(n);
                walk(n->children, fn);
            }
        }
    }
    // The function-pointer deleter lets a plain xmlDoc pointer be released with xmlFreeDoc.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc_;
};

// Fixes the kind and the created and updated times, so a test can know in advance the page's kind
// label and date line. Ingredients and method default to empty text, and the other text fields
// stay default.
RecipeRecord recipe(const QString& name, const QString& ingredients = {}, const QString& method = {})
{
    RecipeRecord rec;
    rec.DishName = name;
    rec.DishKind = 3;
    rec.Ingredients = storedText(ingredients);
    rec.Method = storedText(method);
    rec.CreatedOn = toOleDate(QDate(2024, 3, 1), QTime(9, 0));
    rec.UpdatedOn = toOleDate(QDate(2024, 5, 6), QTime(18, 30));
    return rec;
}

// Adds at most kRecipesPerPage recipes, numbered from 1 whatever page is asked for, while total
// keeps the full count. Odd numbers get a kind and even numbers none, e.g. recipe 1 is 料理1 with
// 魚料理 and recipe 2 is 料理2 with no kind.
ListPage listOf(int count, int page = 1, int pageCount = 1, const QString& query = {})
{
    ListPage list;
    list.query = query;
    list.page = page;
    list.pageCount = pageCount;
    list.total = count;
    for (int i = 1; i <= qMin(count, phoneview::kRecipesPerPage); ++i)
        list.recipes << ListedRecipe{i, QStringLiteral("料理%1").arg(i), i % 2 ? QStringLiteral("魚料理") : QString()};
    return list;
}

// Each step of the page's <ol id="steps">: its heading (if any) and its text, lines joined by "\n".
QStringList stepsOf(const Page& page)
{
    QStringList steps;
    // A page without the steps list yields no steps. The steps test relies on this for a method
    // with only blank lines.
    xmlNode* ol = page.byId("steps");
    if (!ol)
        return steps;
    for (xmlNode* li = ol->children; li; li = li->next) {
        if (li->type != XML_ELEMENT_NODE)
            continue;
        QString step;
        for (xmlNode* c = li->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            // A heading is put in brackets ahead of the step's text, so a step under 【仕上げ】 reads
            // "[仕上げ]焼く。".
            if (xmlStrcmp(c->name, BAD_CAST "h3") == 0)
                step += QLatin1Char('[') + Page::text(c) + QLatin1Char(']');
            // The loop runs only when c is a <p>. Each text child is appended as is, and any other
            // child (a line break) becomes "\n", so two lines split by <br> read "a\nb".
            for (xmlNode* t = c->children; xmlStrcmp(c->name, BAD_CAST "p") == 0 && t; t = t->next)
                step += t->type == XML_TEXT_NODE ? Page::text(t) : QStringLiteral("\n");
        }
        steps << step;
    }
    return steps;
}

// If inserted unescaped, each text would add a script, an image with an event attribute, a break
// out of a script block into a new one, or a bold element. The last also checks that entities and
// quotes come through literally.
const char* const kHostile[] = {
    "<script>alert(1)</script>",
    "\"><img src=x onerror=alert(1)>",
    "</script><script>alert(1)</script><!--",
    "a & b &amp; 'c' <b>太字</b>",
};

} // namespace

class PhonePagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hostileTextsStayText_data();
    void hostileTextsStayText();
    void nothingInlineOrOutside_data();
    void nothingInlineOrOutside();
    void steps_data();
    void steps();
    void recipePage();
    void ingredientHeadings();
    void paging_data();
    void paging();
    void listMessages_data();
    void listMessages();
};

void PhonePagesTest::hostileTextsStayText_data()
{
    QTest::addColumn<QString>("text");
    // The text itself names each row.
    for (const char* t : kHostile)
        QTest::newRow(t) << QString::fromUtf8(t);
}

// A text with markup in it is shown as written, in every field and in the JSON-LD, and adds
// no element to the page.
void PhonePagesTest::hostileTextsStayText()
{
    QFETCH(QString, text);
    // The same text goes in as the name, as an ingredient line, as an ingredient heading between
    // 【】 and again as a line, and as a numbered step followed by a continuation line. Each
    // renderer path thus sees it.
    RecipeRecord rec = recipe(text, text + "\n【" + text + "】\n" + text, "1. " + text + "\n" + text);
    rec.Nutrients = storedText(text);
    rec.Note1 = storedText(text);
    rec.Note2 = storedText(text);
    const Page page(phoneview::renderRecipe(7, rec));
    QVERIFY(page.parsed());
    // The title and h1 each hold the name once. The only h3 is the ingredient heading, shown
    // without its 【】.
    QCOMPARE(page.texts("title"), QStringList{text});
    QCOMPARE(page.texts("h1"), QStringList{text});
    QCOMPARE(page.texts("h3"), QStringList{text});
    // The two ingredient lines give two checkboxes. A text that injected an input would raise the
    // count.
    QCOMPARE(page.elements("input").size(), 2);
    for (xmlNode* box : page.elements("label"))
        QCOMPARE(Page::text(box), text);
    // The "1. " is dropped and the continuation line joins the same step, giving one step of two
    // lines.
    QCOMPARE(stepsOf(page), QStringList{text + "\n" + text});
    for (const char* id : {"nutrients", "note1", "note2"}) {
        xmlNode* section = page.byId(id);
        QVERIFY2(section, id);
        QStringList paragraphs;
        for (xmlNode* c = section->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST "p") == 0)
                paragraphs << Page::text(c);
        QCOMPARE(paragraphs, QStringList{text});
    }
    // Neither the img nor the b carried in the rows may become an element.
    QVERIFY(page.elements("img").isEmpty());
    QVERIFY(page.elements("b").isEmpty());
    QCOMPARE(page.elements("script").size(), 2); // the JSON-LD and app.js
    QJsonParseError error;
    const QJsonObject ld = page.jsonLd(&error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(ld.value("name").toString(), text);
    QCOMPARE(ld.value("@type").toString(), QStringLiteral("Recipe"));
    // The ingredient line before the heading is the first recipeIngredient.
    QCOMPARE(ld.value("recipeIngredient").toArray().first().toString(), text);

    // The list: the search words kept in the box and said in the count, the names in the links.
    ListPage list = listOf(0, 1, 1, text);
    list.total = 1;
    list.recipes << ListedRecipe{3, text, text};
    const Page listed(phoneview::renderList(list));
    QVERIFY(listed.parsed());
    xmlNode* box = listed.byId("q");
    QVERIFY(box);
    QCOMPARE(Page::attr(box, "value"), text);
    QVERIFY(Page::text(listed.byId("count")).contains(text));
    QStringList linked;
    for (xmlNode* a : listed.elements("a"))
        if (Page::attr(a, "href") == QLatin1String("recipe/3"))
            linked << Page::text(a);
    // The link's text is the name followed by the kind with nothing between, since child texts are
    // concatenated.
    QCOMPARE(linked, QStringList{text + text});
    QVERIFY(listed.elements("img").isEmpty());
    // The list page carries no script at all, not even JSON-LD.
    QVERIFY(listed.elements("script").isEmpty());
    // The search box is the only input.
    QCOMPARE(listed.elements("input").size(), 1);
}

void PhonePagesTest::nothingInlineOrOutside_data()
{
    QTest::addColumn<QByteArray>("html");
    // A recipe with every field filled. The other rows cover an empty record, a middle page of
    // several, search results, an empty search, an empty book and the not-found page.
    RecipeRecord full = recipe(QStringLiteral("肉じゃが"), QStringLiteral("【材料】\n牛肉 200g\nじゃがいも 3個"),
                               QStringLiteral("1. 切る。\n2. 煮る。"));
    full.Nutrients = storedText(QStringLiteral("エネルギー: 450 kcal"));
    full.Note1 = storedText(QStringLiteral("定番"));
    full.Note2 = storedText(QStringLiteral("出典: https://example.com/a"));
    QTest::newRow("recipe") << phoneview::renderRecipe(1, full);
    QTest::newRow("recipe, no text") << phoneview::renderRecipe(2, RecipeRecord{});
    QTest::newRow("list") << phoneview::renderList(listOf(120, 2, 3));
    QTest::newRow("search") << phoneview::renderList(listOf(2, 1, 1, QStringLiteral("人参")));
    QTest::newRow("nothing found") << phoneview::renderList(listOf(0, 1, 1, QStringLiteral("人参")));
    QTest::newRow("empty book") << phoneview::renderList(listOf(0));
    QTest::newRow("not found") << phoneview::renderNotFound();
}

// What the server's Content-Security-Policy forbids never appears: no inline script or style,
// no event attribute, no script: link; and nothing comes from elsewhere. Every page sizes
// itself for a phone and takes its styles from the server.
void PhonePagesTest::nothingInlineOrOutside()
{
    QFETCH(QByteArray, html);
    const Page page(html);
    QVERIFY(page.parsed());
    // Checked on the raw bytes, since the parser would normalise the doctype and the root's
    // language attribute.
    QVERIFY(html.startsWith("<!DOCTYPE html>\n<html lang=\"ja\">"));
    QStringList problems;
    page.forEach([&](xmlNode* n) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        if (name == QLatin1String("style"))
            problems << "a style element";
        // A script counts as inline unless it is the JSON-LD data block, or it has a src and no
        // text content.
        if (name == QLatin1String("script") && Page::attr(n, "type") != QLatin1String("application/ld+json") &&
            (!Page::hasAttr(n, "src") || !Page::text(n).isEmpty()))
            problems << "an inline script";
        for (xmlAttr* a = n->properties; a; a = a->next) {
            // Names are lowercased so that ONCLICK is caught as an event attribute like onclick.
            const QString attr = QString::fromUtf8(reinterpret_cast<const char*>(a->name)).toLower();
            const QString value = Page::attr(n, reinterpret_cast<const char*>(a->name)).trimmed().toLower();
            if (attr == QLatin1String("style") || attr.startsWith(QLatin1String("on")))
                problems << name + " " + attr;
            // A colon (any scheme) or a leading slash (a rooted or protocol-relative target) marks
            // a link off the page's own relative paths. Targets like "../", "./" or "recipe/3"
            // pass.
            if ((attr == QLatin1String("href") || attr == QLatin1String("src") || attr == QLatin1String("action")) &&
                (value.contains(QLatin1Char(':')) || value.startsWith(QLatin1Char('/'))))
                problems << name + " " + attr + "=" + value;
        }
    });
    // Every problem found is listed in the one failure message.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(", ")));
    QStringList viewport;
    for (xmlNode* meta : page.elements("meta"))
        if (Page::attr(meta, "name") == QLatin1String("viewport"))
            viewport << Page::attr(meta, "content");
    // Exactly one viewport meta element, with exactly this content.
    QCOMPARE(viewport, QStringList{"width=device-width, initial-scale=1"});
    // The style sheet, from the server.
    QStringList links;
    for (xmlNode* link : page.elements("link"))
        links << Page::attr(link, "rel") + " " + Page::attr(link, "href").section(QLatin1Char('/'), -2);
    QCOMPARE(links, QStringList{"stylesheet static/app.css"});
}

void PhonePagesTest::steps_data()
{
    // Each row pairs a method text with the steps stepsOf should read: a heading in brackets, then
    // lines joined by "\n".
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("steps");
    // Arabic, full-width, circled and parenthesised numbers and the STEP and 手順 prefixes are all
    // taken as step numbers and removed.
    QTest::newRow("typed numbers dropped")
        << "1. 切る。\n2) 炒める。\n③ 煮る。\n４．盛る。\n（5）添える。\nSTEP 6: 食べる。\n手順7 片づける。"
        << QStringList{"切る。", "炒める。", "煮る。", "盛る。", "添える。", "食べる。", "片づける。"};
    // A continuation line's leading spaces are trimmed, and a blank line does not start a new
    // step.
    QTest::newRow("continuation lines stay with their step")
        << "1. 鍋に湯を沸かす。\n塩を入れる。\n2. 麺をゆでる。\n  3分が目安。\n\n3. 水を切る。"
        << QStringList{"鍋に湯を沸かす。\n塩を入れる。", "麺をゆでる。\n3分が目安。", "水を切る。"};
    // A number alone on a line opens a step whose text begins on the next line.
    QTest::newRow("numbers on lines of their own")
        << "1\n材料を切る。\n２．\n炒める。\n火を弱める。" << QStringList{"材料を切る。", "炒める。\n火を弱める。"};
    // Without numbers each line is a step, but a line starting with ※ stays with the step before
    // it.
    QTest::newRow("no numbers: a step a line, notes kept with theirs")
        << "切る。\n炒める。\n※焦がさないように。\n盛る。"
        << QStringList{"切る。", "炒める。\n※焦がさないように。", "盛る。"};
    // Neither 1.5 nor 1:30 may be read as a step number, so each line stays whole.
    QTest::newRow("a decimal or a time is no number")
        << "1.5倍の水を入れる。\n1:30の目安で止める。" << QStringList{"1.5倍の水を入れる。", "1:30の目安で止める。"};
    // A heading attaches to the first step after it.
    QTest::newRow("headings open a group") << "【下ごしらえ】\n1. 切る。\n下味をつける。\n【仕上げ】\n2. 焼く。"
                                           << QStringList{"[下ごしらえ]切る。\n下味をつける。", "[仕上げ]焼く。"};
    // Text before the first number becomes a step of its own.
    QTest::newRow("text before the first number")
        << "下準備をする。\n1. 焼く。" << QStringList{"下準備をする。", "焼く。"};
    // Only whitespace gives no steps, and then, by the test below, no cooking-mode controls.
    QTest::newRow("empty") << "\n  \n" << QStringList{};
}

// The steps as the numbered list and 調理モード show them.
void PhonePagesTest::steps()
{
    QFETCH(QString, method);
    QFETCH(QStringList, steps);
    const Page page(phoneview::renderRecipe(1, recipe(QStringLiteral("料理"), {}, method)));
    QCOMPARE(stepsOf(page), steps);
    // 調理モード needs steps to show.
    QCOMPARE(page.byId("cook") != nullptr, !steps.isEmpty());
    QCOMPARE(page.byId("cook-step") != nullptr, !steps.isEmpty());
}

// The recipe's page: the way back, the kind, the fields with text under the store's captions,
// the dates; none for a field without text.
void PhonePagesTest::recipePage()
{
    RecipeRecord rec =
        recipe(QStringLiteral("鯖の味噌煮"), QStringLiteral("鯖 2切れ\n味噌 大さじ2"), QStringLiteral("1. 煮る。"));
    rec.Note2 = storedText(QStringLiteral("出典: 母"));
    const Page page(phoneview::renderRecipe(4, rec));
    // The first link leads back one level, to the list.
    QCOMPARE(Page::attr(page.elements("a").first(), "href"), QStringLiteral("../"));
    // The first paragraph is the kind label, from the kind fixed in recipe().
    QCOMPARE(Page::text(page.elements("p").first()), QStringLiteral("魚料理"));
    // Headings appear only for fields with text, in this order. Nutrients and Note1 are empty here
    // and get none.
    QCOMPARE(page.texts("h2"), (QStringList{textField(&RecipeRecord::Ingredients).captionText(),
                                            textField(&RecipeRecord::Method).captionText(),
                                            textField(&RecipeRecord::Note2).captionText()}));
    // Each ingredient line becomes a checkbox label.
    QCOMPARE(page.texts("label"), (QStringList{"鯖 2切れ", "味噌 大さじ2"}));
    QCOMPARE(Page::text(page.byId("cook")), QStringLiteral("調理モード"));
    QVERIFY(Page::hasAttr(page.byId("cook"), "hidden")); // shown by the script that runs it
    // The dates paragraph gives the creation date and the update date in ISO form, separated by a
    // full-width space.
    const QStringList dates = page.texts("p").filter(QStringLiteral("作成日"));
    QCOMPARE(dates, QStringList{"作成日: 2024-03-01　最終更新日: 2024-05-06"});
    QJsonParseError error;
    // The kind also becomes the JSON-LD category.
    QCOMPARE(page.jsonLd(&error).value("recipeCategory").toString(), QStringLiteral("魚料理"));

    // The not-found page offers the same way back.
    const Page missing(phoneview::renderNotFound());
    QCOMPARE(Page::attr(missing.elements("a").first(), "href"), QStringLiteral("../"));
}

// Group names among the ingredients are headings between the lists, not lines to tick.
void PhonePagesTest::ingredientHeadings()
{
    // Lines wholly inside 【】, ＜＞ or [] are headings. An unclosed 【 and a parenthesised note stay
    // ingredients.
    const Page page(phoneview::renderRecipe(
        1, recipe(QStringLiteral("料理"), QStringLiteral("豚肉 200g\n【合わせ調味料】\n醤油 大さじ1\n＜A＞\n砂糖 少々\n"
                                                         "[B]\n塩\n【半端\n（お好みで）"))));
    QCOMPARE(page.texts("h3"), (QStringList{"合わせ調味料", "A", "B"}));
    QCOMPARE(page.texts("label"),
             (QStringList{"豚肉 200g", "醤油 大さじ1", "砂糖 少々", "塩", "【半端", "（お好みで）"}));
    // Four lists: the lines before the first heading, then one list after each of the three
    // headings.
    QCOMPARE(page.elements("ul").size(), 4);
}

void PhonePagesTest::paging_data()
{
    // Each row gives a query, the current page and the page count, then the targets expected for
    // the two links.
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("previous"); // "q|p" of the 前へ link, empty for none
    QTest::addColumn<QString>("next");
    // "|2" means an empty query and page 2. On the middle page, "|" means the previous link
    // reaches page 1 without any p value.
    QTest::newRow("one page") << "" << 1 << 1 << ""
                              << "";
    QTest::newRow("first of three") << "" << 1 << 3 << ""
                                    << "|2";
    QTest::newRow("middle") << "" << 2 << 3 << "|"
                            << "|3";
    QTest::newRow("last") << "" << 3 << 3 << "|2"
                          << "";
    // Characters that are special in a URL query must survive encoding and decoding unchanged.
    QTest::newRow("search kept") << "人参 & 玉ねぎ=#" << 2 << 3 << "人参 & 玉ねぎ=#|"
                                 << "人参 & 玉ねぎ=#|3";
}

// 前へ and 次へ lead to the neighbouring pages of the same search; one page has neither.
void PhonePagesTest::paging()
{
    QFETCH(QString, query);
    QFETCH(int, page);
    QFETCH(int, pageCount);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    const Page html(phoneview::renderList(listOf(120, page, pageCount, query)));
    // An absolute base to resolve the relative hrefs against. A link whose resolved path leaves
    // the list's path is reported as elsewhere, and the comparison then fails.
    const QUrl list(QStringLiteral("http://192.0.2.1:8080/secret/"));
    auto target = [&](const QString& label) {
        for (xmlNode* a : html.elements("a")) {
            if (Page::text(a) != label)
                continue;
            // QUrl::resolved follows standard reference resolution, so "?p=2" or "./?p=2" keeps
            // the list's path.
            const QUrl to = list.resolved(QUrl(Page::attr(a, "href")));
            if (to.path() != list.path())
                return QStringLiteral("elsewhere: ") + to.toString();
            const QUrlQuery q(to);
            // q is fully decoded so it compares with the query as typed.
            return q.queryItemValue("q", QUrl::FullyDecoded) + "|" + q.queryItemValue("p");
        }
        // Empty when no link has the label, matching rows that expect no link.
        return QString();
    };
    QCOMPARE(target(QStringLiteral("前へ")), previous);
    QCOMPARE(target(QStringLiteral("次へ")), next);
    // The navigation block appears only when there is more than one page.
    QCOMPARE(html.elements("nav").size(), pageCount > 1 ? 1 : 0);
    // Each recipe is one link to its page, with its name and kind.
    const QList<xmlNode*> links = html.elements("a");
    // Recipe 1's link text is its name followed by its kind.
    QVERIFY(std::any_of(links.begin(), links.end(), [](xmlNode* a) {
        return Page::attr(a, "href") == QLatin1String("recipe/1") && Page::text(a) == QStringLiteral("料理1魚料理");
    }));
}

void PhonePagesTest::listMessages_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("shown"); // the count or the message
    QTest::newRow("whole book") << "" << 12 << "全 12 件";
    QTest::newRow("found") << "人参" << 3 << "「人参」 3 件";
    QTest::newRow("nothing found") << "人参" << 0 << "「人参」に合うレシピは見つかりませんでした。";
    QTest::newRow("empty book") << "" << 0 << "このレシピ帳にはまだレシピがありません。";
}

void PhonePagesTest::listMessages()
{
    QFETCH(QString, query);
    QFETCH(int, total);
    QFETCH(QString, shown);
    const Page page(phoneview::renderList(listOf(total, 1, 1, query)));
    // On failure, the message lists every paragraph on the page.
    QVERIFY2(page.texts("p").contains(shown), qPrintable(page.texts("p").join(" | ")));
    // The totals here fit on one page, so each listed recipe is one li, and no other li may
    // appear.
    QCOMPARE(page.elements("li").size(), total);
    // The search box keeps the query, which is empty for the whole book.
    QCOMPARE(Page::attr(page.byId("q"), "value"), query);
    // The form submits to the list itself by a relative path.
    QCOMPARE(Page::attr(page.elements("form").first(), "action"), QStringLiteral("./"));
}

QTEST_GUILESS_MAIN(PhonePagesTest)
#include "tst_phonepages.moc"
