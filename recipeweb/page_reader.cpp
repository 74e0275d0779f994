/*
 * Finds schema.org Recipe objects in the bytes of a file: findRecipes sends JSON text straight to
 * the JSON-LD collector, unpacks an MHTML file's root page with readMhtml, and reads anything else
 * as HTML. For HTML, fromHtml settles the character set, converts the bytes to UTF-8 and parses
 * them again when needed, then one scan of the tree gathers JSON-LD scripts, the declared charset,
 * the canonical link and microdata Recipe items. Recipes from JSON-LD win over microdata, and
 * their @id references are resolved against nodes indexed across all blocks of the page. Results
 * go into FoundRecipes with one heading list per recipe; failures go through fail into Error.
 */
#include "recipeweb/page_reader.h"

#include "recipeweb/html_tree.h"
#include "recipeweb/mhtml.h"
#include "recipeweb/schema_import.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <iconv.h>
#include <libxml/tree.h>
#include <memory>
#include <uchardet/uchardet.h>

namespace zelmora::web
{
namespace
{

// Nesting deeper than this in JSON-LD or microdata is not followed.
constexpr int kMaxDepth = 32;

// The iconv name for a charset label a page may declare; empty for one that is not supported.
// Shift_JIS pages are read as code page 932, its superset, as browsers read them.
QByteArray converterFor(const QString& label)
{
    // Labels are trimmed and lower-cased first, so " Shift_JIS " and uchardet's "SHIFT_JIS" both
    // match "shift_jis". ASCII labels map to UTF-8, which fromHtml treats as needing no
    // conversion, and Latin-1 labels are read as windows-1252.
    const QString l = label.trimmed().toLower();
    struct Alias {
        const char* label;
        const char* iconvName;
    };
    static const Alias aliases[] = {
        {"utf-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"unicode-1-1-utf-8", "UTF-8"},
        {"us-ascii", "UTF-8"},
        {"ascii", "UTF-8"},
        {"shift_jis", "CP932"},
        {"shift-jis", "CP932"},
        {"sjis", "CP932"},
        {"x-sjis", "CP932"},
        {"ms_kanji", "CP932"},
        {"csshiftjis", "CP932"},
        {"windows-31j", "CP932"},
        {"cp932", "CP932"},
        {"ms932", "CP932"},
        {"euc-jp", "EUC-JP-MS"},
        {"eucjp", "EUC-JP-MS"},
        {"x-euc-jp", "EUC-JP-MS"},
        {"cseucpkdfmtjapanese", "EUC-JP-MS"},
        {"iso-8859-1", "WINDOWS-1252"},
        {"latin1", "WINDOWS-1252"},
        {"windows-1252", "WINDOWS-1252"},
        {"cp1252", "WINDOWS-1252"},
    };
    // An unlisted label yields an empty name, which fromHtml reports as an unsupported character
    // set.
    for (const Alias& a : aliases)
        if (l == QLatin1String(a.label))
            return a.iconvName;
    return {};
}

// Converts bytes to UTF-8; a byte sequence the charset does not hold becomes U+FFFD.
bool convertToUtf8(const QByteArray& bytes, const char* from, QByteArray* out)
{
    // When iconv cannot open the converter, the false return makes fromHtml report that the
    // charset cannot be read on this system.
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Each input byte yields at most three UTF-8 bytes for the listed charsets, and so does each
    // U+FFFD written for a bad byte, so 1000 input bytes get a 3016-byte buffer that no conversion
    // can overflow.
    out->resize(bytes.size() * 3 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* o = out->data();
    size_t outLeft = size_t(out->size());
    while (inLeft > 0) {
        // A result other than -1 means all input was converted; otherwise errno tells why iconv
        // stopped partway.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen: three bytes out per byte in is enough
        // An invalid or cut-off sequence: mark it and go on after its first byte.
        if (outLeft < 3)
            break;
        std::memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3;
        outLeft -= 3;
        // Only one byte is skipped, so after a bad lead byte its trail byte is read afresh and may
        // yield a character of its own.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    // The buffer is cut back to what was written.
    out->resize(o - out->data());
    return true;
}

// True when bytes are UTF-8 throughout (plain ASCII is too).
bool isUtf8(const QByteArray& bytes)
{
    // Accepts only well-formed UTF-8. Leads 0xC0, 0xC1 and 0xF5 to 0xFF are refused outright, and
    // each sequence is decoded to test its range: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, accepted,
    // while E0 80 80 gives 0, which is below 0x800 and overlong.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence needs more + 1 bytes; one cut off by the end of the data is refused.
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// The character set of a page that names none, told from its bytes as browsers tell it:
// UTF-8 when the bytes are UTF-8 throughout, else what uchardet finds (its name, such as
// "SHIFT_JIS"); empty when nothing can be told.
QString detectedCharset(const QByteArray& bytes)
{
    // Pure ASCII passes this test and is reported as UTF-8, before uchardet is asked.
    if (isUtf8(bytes))
        return QStringLiteral("UTF-8");
    // A unique_ptr with uchardet_delete frees the detector on both returns. A feeding error gives
    // an empty name, and an empty name from the detector leads fromHtml to report that no charset
    // can be told.
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                            uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get()));
}

bool isSpace(char c)
{
    // The five whitespace characters HTML knows, vertical tab excluded; findRecipes skips them
    // before looking for JSON.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// ---- JSON-LD ----

void indexIds(const QJsonValue& v, QHash<QString, QJsonObject>& ids, int depth)
{
    // Builds the @id-to-node map over a whole JSON-LD tree. Only an object with more than its @id
    // counts as a definition, so a bare reference {"@id": "#p"} never shadows the node it names; a
    // later definition of the same id replaces an earlier one.
    if (depth > kMaxDepth)
        return;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            indexIds(item, ids, depth + 1);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QLatin1String("@id"));
        if (id.isString() && o.size() > 1)
            ids.insert(id.toString(), o);
        for (auto it = o.begin(); it != o.end(); ++it)
            indexIds(it.value(), ids, depth + 1);
    }
}

// Replaces a bare reference with the node it names, in arrays element by element. One level only:
// the node put in is not itself resolved, and an unknown id stays a reference.
QJsonValue resolved(const QJsonValue& v, const QHash<QString, QJsonObject>& ids)
{
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.size() == 1 && o.value(QLatin1String("@id")).isString()) {
            const auto it = ids.constFind(o.value(QLatin1String("@id")).toString());
            if (it != ids.constEnd())
                return *it;
        }
        return v;
    }
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue& item : v.toArray())
            a.append(resolved(item, ids));
        return a;
    }
    return v;
}

// Descent stops at a Recipe, so a Recipe nested inside another is not collected on its own;
// recipes wrapped in @graph arrays or other objects are found.
void collectRecipes(const QJsonValue& v, QList<QJsonObject>& recipes, int depth)
{
    if (depth > kMaxDepth)
        return;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            collectRecipes(item, recipes, depth + 1);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (hasSchemaType(o.value(QLatin1String("@type")), QStringLiteral("Recipe"))) {
        recipes << o;
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it)
        collectRecipes(it.value(), recipes, depth + 1);
}

// Recipes from parsed JSON-LD documents, with their references to other nodes resolved.
QList<QJsonObject> recipesFromDocuments(const QList<QJsonDocument>& docs)
{
    // One map serves all documents, so a recipe in one block can use a node from another;
    // resolving starts only after every block is indexed, so forward references work too.
    QHash<QString, QJsonObject> ids;
    QList<QJsonObject> recipes;
    for (const QJsonDocument& doc : docs) {
        const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        indexIds(root, ids, 0);
        collectRecipes(root, recipes, 0);
    }
    // Only each recipe's own properties are resolved, its @id aside: "author": {"@id": "#p"}
    // becomes the Person node that defines "#p".
    for (QJsonObject& recipe : recipes)
        for (auto it = recipe.begin(); it != recipe.end(); ++it)
            if (it.key() != QLatin1String("@id"))
                it.value() = resolved(it.value(), ids);
    return recipes;
}

QString jsonError(const QJsonParseError& e)
{
    // The offset counts bytes within the parsed block, not within the page.
    return QCoreApplication::translate("recipeweb", "at byte %1: %2").arg(e.offset).arg(e.errorString());
}

// ---- Microdata ----

QJsonValue typesOf(const QString& itemtype)
{
    // Keeps the last path segment or fragment of each itemtype URL, so one ending in "/Recipe"
    // gives "Recipe". One type yields a string and several an array, the two @type shapes
    // hasSchemaType accepts.
    QJsonArray types;
    for (const QString& url : itemtype.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        types.append(url.section(QLatin1Char('/'), -1).section(QLatin1Char('#'), -1));
    return types.size() == 1 ? types.first() : QJsonValue(types);
}

bool nameIs(const xmlNode* node, const char* n)
{
    return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(n)) == 0;
}

// A microdata property's value, as the element that carries it gives it.
QString propertyValue(const xmlNode* el)
{
    // A content attribute wins on any element; otherwise the element's name, compared
    // case-insensitively, picks src, href, data or value, a time element uses datetime only when
    // it has one, and anything else gives its text.
    if (html::hasAttribute(el, "content"))
        return html::attribute(el, "content");
    for (const char* n : {"img", "audio", "video", "source", "embed", "iframe", "track"})
        if (nameIs(el, n))
            return html::attribute(el, "src");
    for (const char* n : {"a", "area", "link"})
        if (nameIs(el, n))
            return html::attribute(el, "href");
    if (nameIs(el, "object"))
        return html::attribute(el, "data");
    if (nameIs(el, "data") || nameIs(el, "meter"))
        return html::attribute(el, "value");
    if (nameIs(el, "time") && html::hasAttribute(el, "datetime"))
        return html::attribute(el, "datetime");
    return html::innerText(el);
}

QJsonObject itemObject(const xmlNode* item, int depth)
{
    QJsonObject o;
    o.insert(QStringLiteral("@type"), typesOf(html::attribute(item, "itemtype")));
    // Each itemprop may list several names, and each name gets the value; a repeated name becomes
    // an array in document order, so two recipeIngredient elements give an array of two strings. A
    // nested item with itemprop becomes an object until kMaxDepth, then its text.
    html::forEachElement(item, [&](const xmlNode* el) {
        const bool scope = html::hasAttribute(el, "itemscope");
        if (html::hasAttribute(el, "itemprop")) {
            const QJsonValue value =
                scope && depth < kMaxDepth ? QJsonValue(itemObject(el, depth + 1)) : QJsonValue(propertyValue(el));
            for (const QString& prop : html::attribute(el, "itemprop").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QJsonValue old = o.value(prop);
                if (old.isUndefined()) {
                    o.insert(prop, value);
                } else {
                    QJsonArray list = old.isArray() ? old.toArray() : QJsonArray{old};
                    list.append(value);
                    o.insert(prop, list);
                }
            }
        }
        // A nested item's properties are its own.
        return !scope;
    });
    return o;
}

// ---- The page ----

struct PageScan {
    struct Block {
        QString text;
        // Line of the script element in the page, used to point at a broken JSON-LD block.
        long line;
    };
    QList<Block> jsonLd;
    QString charset;
    QString canonical;
    QList<const xmlNode*> microdataRecipes;
};

PageScan scan(const html::Document& doc)
{
    PageScan s;
    bool charsetSeen = false;
    // One walk of the tree gathers everything fromHtml needs. Returning false keeps the walk out
    // of script and meta children and out of a Recipe item, so a Recipe item nested in another is
    // not listed on its own.
    html::forEachElement(reinterpret_cast<const xmlNode*>(doc.get()), [&](const xmlNode* el) {
        if (nameIs(el, "script")) {
            const QString type = html::attribute(el, "type").section(QLatin1Char(';'), 0, 0).trimmed();
            if (type.compare(QLatin1String("application/ld+json"), Qt::CaseInsensitive) == 0)
                s.jsonLd.append({html::rawText(el), html::lineOf(el)});
            return false;
        }
        // The first meta that gives a charset decides. An http-equiv content-type meta without
        // "charset=" leaves charsetSeen false, so a later meta can still name one.
        if (nameIs(el, "meta") && !charsetSeen) {
            if (html::hasAttribute(el, "charset")) {
                s.charset = html::attribute(el, "charset");
                charsetSeen = true;
            } else if (html::attribute(el, "http-equiv").compare(QLatin1String("content-type"), Qt::CaseInsensitive) ==
                       0) {
                const QString content = html::attribute(el, "content");
                const qsizetype at = content.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    // "text/html; charset=\"Shift_JIS\"" gives Shift_JIS: the text after
                    // "charset=" up to the next ';', with quotes dropped.
                    s.charset = content.mid(at + 8)
                                    .section(QLatin1Char(';'), 0, 0)
                                    .remove(QLatin1Char('"'))
                                    .remove(QLatin1Char('\''));
                    charsetSeen = true;
                }
            }
            return false;
        }
        // The first link whose rel tokens include canonical gives the page's address.
        if (nameIs(el, "link") && s.canonical.isEmpty() &&
            html::attribute(el, "rel")
                .split(QLatin1Char(' '))
                .contains(QLatin1String("canonical"), Qt::CaseInsensitive))
            s.canonical = html::attribute(el, "href").trimmed();
        if (html::hasAttribute(el, "itemscope") &&
            hasSchemaType(typesOf(html::attribute(el, "itemtype")), QStringLiteral("Recipe"))) {
            s.microdataRecipes << el;
            return false;
        }
        return true;
    });
    return s;
}

Error unsupported(const QString& detail)
{
    // The supported character sets are listed after every such message.
    return {Error::Code::Unsupported, 0, {}, detail + QStringLiteral(" (UTF-8, Shift_JIS, EUC-JP)")};
}

// Finds the recipes of an HTML page. Its character set is, as browsers take it, that of its
// byte order mark, else the one it comes with (an MHTML part's), else the one it declares,
// else the one its bytes show.
bool fromHtml(const QByteArray& page, const QString& givenCharset, FoundRecipes* found, Error* error)
{
    QByteArray bytes = page;
    // A UTF-8 byte order mark is stripped and beats both the given and the declared charset:
    // charset and converter then stay empty, and the bytes are parsed as they are. UTF-16 marks
    // are refused.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    if (marked)
        bytes.remove(0, 3);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        found->charset = QStringLiteral("UTF-16");
        return fail(error, unsupported(QCoreApplication::translate("recipeweb",
                                                                   "the page is in UTF-16, which is not supported")));
    }
    // The first parse, on the raw bytes, serves to read the page's own charset declaration.
    html::Document doc = html::parse(bytes.constData(), bytes.size());
    if (!doc) {
        return fail(error,
                    {Error::Code::NotFound, 0, {}, QCoreApplication::translate("recipeweb", "not an HTML page")});
    }
    PageScan s = scan(doc);
    // A charset passed in, such as an MHTML part's, beats the one the page declares.
    QString charset = marked ? QString() : givenCharset.trimmed();
    if (!marked && charset.isEmpty())
        charset = s.charset.trimmed();
    QByteArray converter;
    if (!charset.isEmpty()) {
        converter = converterFor(charset);
        if (converter.isEmpty()) {
            // found->charset is set only on failure paths, naming the charset that could not be
            // used.
            found->charset = charset;
            return fail(error, unsupported(QCoreApplication::translate(
                                               "recipeweb", "the page's character set \"%1\" is not supported")
                                               .arg(charset)));
        }
    } else if (!marked) {
        // Detection runs only when there is no byte order mark and no charset is given or
        // declared.
        charset = detectedCharset(bytes);
        if (charset.isEmpty())
            return fail(error, unsupported(QCoreApplication::translate(
                                   "recipeweb", "the page names no character set and none can be told "
                                                "from its text")));
        converter = converterFor(charset);
        if (converter.isEmpty()) {
            found->charset = charset;
            return fail(error, unsupported(QCoreApplication::translate(
                                               "recipeweb", "the page names no character set and its text reads as "
                                                            "\"%1\", which is not supported")
                                               .arg(charset)));
        }
    }
    // Converting to UTF-8 and then parsing and scanning again means every text and node used below
    // comes from the converted tree; the first tree is released when doc is replaced.
    if (!converter.isEmpty() && converter != "UTF-8") {
        QByteArray utf8;
        if (!convertToUtf8(bytes, converter.constData(), &utf8)) {
            found->charset = charset;
            return fail(error, {Error::Code::Unsupported,
                                0,
                                {},
                                QCoreApplication::translate(
                                    "recipeweb", "the page's character set \"%1\" cannot be read on this system")
                                    .arg(charset)});
        }
        doc = html::parse(utf8.constData(), utf8.size());
        if (!doc) {
            return fail(error,
                        {Error::Code::NotFound, 0, {}, QCoreApplication::translate("recipeweb", "not an HTML page")});
        }
        // s must be rebuilt here: microdataRecipes points into the tree doc now holds, which stays
        // alive until the function returns.
        s = scan(doc);
    }
    found->pageUrl = s.canonical;

    QList<QJsonDocument> docs;
    QStringList broken;
    // Each JSON-LD block is parsed alone; a broken block is noted with its line and skipped, and
    // the others still count.
    for (const PageScan::Block& block : s.jsonLd) {
        QJsonParseError e;
        const QJsonDocument d = QJsonDocument::fromJson(block.text.toUtf8(), &e);
        if (e.error != QJsonParseError::NoError)
            broken << QCoreApplication::translate("recipeweb", "the JSON-LD block at line %1 is not valid JSON (%2)")
                          .arg(block.line)
                          .arg(jsonError(e));
        else
            docs << d;
    }
    found->recipes = recipesFromDocuments(docs);
    // Microdata is read only when no JSON-LD recipe was found, so the two sources are never mixed.
    if (found->recipes.isEmpty()) {
        for (const xmlNode* item : std::as_const(s.microdataRecipes))
            found->recipes << itemObject(item, 0);
    }
    // Broken blocks are reported as BadContent only when no recipe was found; otherwise they are
    // passed on as notes.
    if (found->recipes.isEmpty()) {
        if (!broken.isEmpty())
            return fail(error, {Error::Code::BadContent, 0, {}, broken.join(QStringLiteral("; "))});
        return fail(error, {Error::Code::NotFound,
                            0,
                            {},
                            QCoreApplication::translate("recipeweb",
                                                        "no schema.org Recipe found (neither JSON-LD nor microdata)")});
    }
    found->notes = broken;
    const xmlNode* root = reinterpret_cast<const xmlNode*>(doc.get());
    // One heading list is appended per recipe, in the same order as found->recipes.
    for (const QJsonObject& recipe : std::as_const(found->recipes))
        found->headings << ingredientHeadings(root, ingredientLinesOf(recipe));
    return true;
}

bool fromJson(const QByteArray& bytes, FoundRecipes* found, Error* error)
{
    QJsonParseError e;
    // The whole file is one JSON document; the caller has stripped any byte order mark and leading
    // whitespace.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &e);
    if (e.error != QJsonParseError::NoError)
        return fail(error, {Error::Code::BadContent,
                            0,
                            {},
                            QCoreApplication::translate("recipeweb", "not valid JSON (%1)").arg(jsonError(e))});
    found->recipes = recipesFromDocuments({doc});
    if (found->recipes.isEmpty())
        return fail(error, {Error::Code::NotFound,
                            0,
                            {},
                            QCoreApplication::translate("recipeweb", "no schema.org Recipe found in the JSON")});
    // There is no page to take headings from, so each recipe gets an empty heading list to keep
    // the two lists the same length.
    found->headings.resize(found->recipes.size());
    return true;
}

} // namespace

bool hasSchemaType(const QJsonValue& typeValue, const QString& type)
{
    // Accepts a single type or an array of them. Each must equal type or end in "/", ":" or "#"
    // followed by it: "schema:Recipe" and a URL ending "/Recipe" match, "MyRecipe" does not.
    const QJsonArray types = typeValue.isArray() ? typeValue.toArray() : QJsonArray{typeValue};
    for (const QJsonValue& t : types) {
        const QString s = t.toString().trimmed();
        if (s == type || s.endsWith(QLatin1Char('/') + type) || s.endsWith(QLatin1Char(':') + type) ||
            s.endsWith(QLatin1Char('#') + type))
            return true;
    }
    return false;
}

bool findRecipes(const QByteArray& bytes, FoundRecipes* found, Error* error)
{
    *found = {};
    // A byte order mark and leading whitespace are skipped before the bytes are sorted: '{' or '['
    // means JSON, a multipart header block means MHTML, and anything else is read as HTML.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && isSpace(bytes.at(i)))
        ++i;
    if (i < bytes.size() && (bytes.at(i) == '{' || bytes.at(i) == '['))
        return fromJson(bytes.mid(i), found, error);
    if (looksLikeMhtml(bytes)) {
        found->mhtml = true;
        MhtmlPage page;
        if (!readMhtml(bytes, &page, error))
            return false;
        if (!fromHtml(page.html, page.charset, found, error)) {
            // Only a NotFound failure from an MHTML page gets the hint appended; other errors pass
            // through unchanged.
            if (error && error->code == Error::Code::NotFound)
                error->detail += QCoreApplication::translate(
                    "recipeweb", "; the browser leaves a page's scripts, JSON-LD among them, out of "
                                 "the MHTML files it saves");
            return false;
        }
        // The page's canonical link beats the address the MHTML part was saved from.
        if (found->pageUrl.isEmpty())
            found->pageUrl = page.location;
        return true;
    }
    return fromHtml(bytes, {}, found, error);
}

bool readRecipeFile(const QString& path, FoundRecipes* found, Error* error)
{
    *found = {};
    Error e;
    // The file is read with a size limit of MAX_PAGE_BYTES; a failed read passes its Error on as
    // it is.
    const std::optional<QByteArray> bytes = readSourceFile(path, MAX_PAGE_BYTES, &e);
    if (!bytes)
        return fail(error, e);
    // A file holding only whitespace is reported as NotFound, with its path.
    if (bytes->trimmed().isEmpty())
        return fail(error,
                    {Error::Code::NotFound, 0, path, QCoreApplication::translate("recipeweb", "the file is empty")});
    if (findRecipes(*bytes, found, &e))
        return true;
    // findRecipes works on bytes alone, so the path is added to its error here.
    e.path = path;
    return fail(error, e);
}

} // namespace zelmora::web
