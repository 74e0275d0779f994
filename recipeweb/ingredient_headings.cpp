#include "recipeweb/ingredient_headings.h"

#include "recipeweb/html_tree.h"
#include "recipeweb/plain_text.h"

#include <algorithm>
#include <cctype>
#include <libxml/tree.h>
#include <vector>

namespace zelmora::web
{
namespace
{

// A heading longer than this is text of the page, not a group's name.
constexpr qsizetype kMaxHeading = 50;
// Places where the first ingredient is tried as the start of the list.
constexpr int kMaxStarts = 16;

// A text for comparing an ingredient with an element: widths folded, only letters and digits
// kept (pages write notes as "(…)" in the list and "((…))" in their data, and put a check box's
// "▢" or a group's mark "♥" before an item).
QString keyOf(const QString& text)
{
    QString k = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    k.removeIf([](QChar c) { return !c.isLetterOrNumber() && !c.isMark(); });
    return k;
}

bool isAncestor(const xmlNode* a, const xmlNode* node)
{
    for (const xmlNode* n = node ? node->parent : nullptr; n; n = n->parent)
        if (n == a)
            return true;
    return false;
}

// The node after node's subtree in document order, never leaving stop's subtree.
const xmlNode* nextAfter(const xmlNode* node, const xmlNode* stop)
{
    while (node && node != stop && !node->next)
        node = node->parent;
    return node && node != stop ? node->next : nullptr;
}

bool isHiddenElement(const xmlNode* node)
{
    for (const char* hidden : {"script", "style", "template", "noscript", "head"})
        if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(hidden)) == 0)
            return true;
    return false;
}

// The start of the key of an element's text as a reader sees it, at least want long when the
// text is: only the first texts are read, so a large element costs no more than a small one.
QString keyPrefix(const xmlNode* root, qsizetype want)
{
    QString key;
    const xmlNode* node = root->children;
    while (node && key.size() < want) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                key += keyOf(QString::fromUtf8(reinterpret_cast<const char*>(node->content)));
        } else if (html::isElement(node) && node->children && !isHiddenElement(node)) {
            node = node->children;
            continue;
        }
        node = nextAfter(node, root);
    }
    return key;
}

// The first character of a text's key, or a null character when the text has none.
QChar firstKeyChar(const QString& text)
{
    for (const QChar c : text) {
        if (c.decompositionTag() == QChar::NoDecomposition && !c.isSurrogate()) {
            if (c.isLetterOrNumber() || c.isMark())
                return c.toCaseFolded();
            continue;
        }
        const QString k = keyOf(QString(c));
        if (!k.isEmpty())
            return k.front();
    }
    return {};
}

// The same for a text node's UTF-8 content, read without converting all of it: most texts
// between a page's elements are white space or start with plain letters.
QChar firstKeyChar(const xmlChar* utf8)
{
    const unsigned char* p = utf8;
    while (p && *p) {
        if (*p < 0x80) {
            if (std::isalnum(*p))
                return QLatin1Char(char(std::tolower(*p)));
            ++p;
            continue;
        }
        // A run of other characters, up to the next ASCII byte.
        const unsigned char* end = p;
        while (*end >= 0x80)
            ++end;
        if (const QChar c = firstKeyChar(QString::fromUtf8(reinterpret_cast<const char*>(p), end - p)); !c.isNull())
            return c;
        p = end;
    }
    return {};
}

class Finder
{
public:
    explicit Finder(const xmlNode* root)
    {
        // The visible texts in document order, each with the first character of its key.
        const xmlNode* node = root ? root->children : nullptr;
        while (node) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                if (const QChar c = firstKeyChar(node->content); !c.isNull())
                    texts_.push_back({node, c});
            } else if (html::isElement(node) && node->children && !isHiddenElement(node)) {
                node = node->children;
                continue;
            }
            node = nextAfter(node, root);
        }
    }

    QList<IngredientHeading> find(const QStringList& ingredients)
    {
        QStringList keys;
        for (const QString& i : ingredients) {
            keys << keyOf(i);
            if (keys.last().isEmpty())
                return {};
        }
        if (keys.size() < 2)
            return {};
        size_t at = 0;
        for (int tries = 0; tries < kMaxStarts; ++tries) {
            const auto [first, next] = item(keys.first(), at);
            if (!first)
                break;
            QList<IngredientHeading> headings;
            if (tryFrom(first, next, keys, &headings))
                return headings;
            at = next;
        }
        return {};
    }

private:
    struct Text {
        const xmlNode* node;
        QChar first;
    };
    std::vector<Text> texts_;

    // The first element from the text at index at on whose text starts with k: the innermost
    // element around a text that starts as k does. Also the index of the first text after it.
    std::pair<const xmlNode*, size_t> item(const QString& k, size_t at) const
    {
        for (size_t i = at; i < texts_.size(); ++i) {
            if (texts_[i].first != k.front())
                continue;
            for (const xmlNode* el = texts_[i].node->parent; html::isElement(el); el = el->parent) {
                const QString key = keyPrefix(el, k.size());
                if (key.startsWith(k)) {
                    size_t next = i + 1;
                    while (next < texts_.size() && isAncestor(el, texts_[next].node))
                        ++next;
                    return {el, next};
                }
                // An element around this one starts with the same texts and more before them
                // only when this one holds text before the candidate: no use going on then.
                if (!k.startsWith(key))
                    break;
            }
        }
        return {nullptr, texts_.size()};
    }

    // The text between after (or, when null, the start of from) and the element to, leaving
    // out the elements that hold to.
    static QStringList between(const xmlNode* after, const xmlNode* from, const xmlNode* to)
    {
        QString text;
        const xmlNode* node = after ? nextAfter(after, nullptr) : from->children;
        while (node && node != to) {
            if (isAncestor(node, to)) {
                node = node->children;
                continue;
            }
            if (node->type == XML_TEXT_NODE)
                text += QString::fromUtf8(reinterpret_cast<const char*>(node->content));
            else if (html::isElement(node))
                text += QLatin1Char('\n') + html::innerText(node) + QLatin1Char('\n');
            node = nextAfter(node, nullptr);
        }
        return tidyLines(text);
    }

    bool tryFrom(const xmlNode* first, size_t next, const QStringList& keys, QList<IngredientHeading>* headings) const
    {
        std::vector<const xmlNode*> items{first};
        for (qsizetype k = 1; k < keys.size(); ++k) {
            const auto [el, after] = item(keys[k], next);
            if (!el)
                return false;
            items.push_back(el);
            next = after;
        }
        const QString name = html::name(items.front());
        const QString cls = html::attribute(items.front(), "class");
        for (const xmlNode* item : items)
            if (html::name(item) != name || html::attribute(item, "class") != cls)
                return false;
        // Before the first item: inside the block of the list's common holder that has it.
        const xmlNode* holder = items.front()->parent;
        while (holder && !isAncestor(holder, items.back()))
            holder = holder->parent;
        const xmlNode* block = items.front();
        while (block && block->parent != holder)
            block = block->parent;
        if (!holder || !block)
            return false;
        if (block != items.front())
            if (const QStringList lines = between(nullptr, block, items.front());
                lines.size() == 1 && lines.first().size() <= kMaxHeading)
                headings->append({0, lines.first()});
        for (size_t i = 1; i < items.size(); ++i) {
            const QStringList lines = between(items[i - 1], nullptr, items[i]);
            if (lines.isEmpty())
                continue;
            if (lines.size() > 1 || lines.first().size() > kMaxHeading)
                return false;
            headings->append({int(i), lines.first()});
        }
        return true;
    }
};

} // namespace

QList<IngredientHeading> ingredientHeadings(const xmlNode* root, const QStringList& ingredients)
{
    return Finder(root).find(ingredients);
}

} // namespace zelmora::web
