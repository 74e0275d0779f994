/*
 * Wraps libxml2's HTML parser: parse turns UTF-8 bytes into a document owned through DocDeleter,
 * and the other functions read that tree without changing it. innerText and forEachElement walk a
 * subtree without recursion. Each goes down to first children, then on to the next sibling,
 * climbing through parents until one has a sibling or the walk is back at the start node.
 * innerText adds line breaks for block elements and <br>, a space for table cells, and skips the
 * children of hidden elements.
 */
#include "recipeweb/html_tree.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace zelmora::web::html
{
namespace
{

bool isBlock(const QString& n)
{
    static const char* const blocks[] = {
        "address", "article",  "aside",      "blockquote", "dd",     "details", "dialog", "div", "dl",
        "dt",      "fieldset", "figcaption", "figure",     "footer", "form",    "h1",     "h2",  "h3",
        "h4",      "h5",       "h6",         "header",     "hr",     "li",      "main",   "nav", "ol",
        "p",       "pre",      "section",    "summary",    "table",  "tr",      "ul"};
    for (const char* b : blocks)
        if (n == QLatin1String(b))
            return true;
    return false;
}

bool isHidden(const QString& n)
{
    return n == QLatin1String("script") || n == QLatin1String("style") || n == QLatin1String("template") ||
           n == QLatin1String("noscript") || n == QLatin1String("head");
}

bool isText(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

QString contentOf(const xmlNode* node)
{
    return node->content ? QString::fromUtf8(reinterpret_cast<const char*>(node->content)) : QString();
}

} // namespace

void DocDeleter::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

Document parse(const char* utf8, qsizetype len)
{
    // RECOVER keeps parsing broken markup, NOERROR and NOWARNING silence libxml's reports, NONET
    // forbids fetching anything, and IGNORE_ENC makes the "UTF-8" argument override a page's
    // declared charset.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                        HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;
    return Document(htmlReadMemory(utf8, int(len), nullptr, "UTF-8", options));
}

QString name(const xmlNode* node)
{
    if (!isElement(node) || !node->name)
        return {};
    // Lower-cased so that "DIV" and "div" compare equal in isBlock and isHidden.
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toLower();
}

bool isElement(const xmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

bool hasAttribute(const xmlNode* node, const char* attribute)
{
    return isElement(node) && xmlHasProp(node, reinterpret_cast<const xmlChar*>(attribute));
}

QString attribute(const xmlNode* node, const char* attribute)
{
    if (!isElement(node))
        return {};
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
    if (!value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    // xmlGetProp returns a copy the caller owns, so it is freed once it has been converted.
    xmlFree(value);
    return text;
}

QString innerText(const xmlNode* root)
{
    if (!root)
        return {};
    if (isText(root))
        return contentOf(root);
    QString out;
    // Walks the tree without recursion, so no nesting depth can exhaust the stack.
    const xmlNode* node = root->children;
    while (node) {
        bool descend = false;
        if (isText(node)) {
            out += contentOf(node);
        } else if (isElement(node)) {
            const QString n = name(node);
            if (n == QLatin1String("br"))
                out += QLatin1Char('\n');
            else if (n == QLatin1String("td") || n == QLatin1String("th"))
                out += QLatin1Char(' ');
            else if (isBlock(n))
                out += QLatin1Char('\n');
            // The children of hidden elements, such as a script's code, are skipped; the element
            // itself is still stepped past.
            descend = !isHidden(n) && node->children;
        }
        if (descend) {
            node = node->children;
            continue;
        }
        // Climbs out of each finished element; a block closes with a line break, so "<p>a</p>b"
        // gives "\na\nb".
        while (node && node != root && !node->next) {
            node = node->parent;
            if (node && node != root && isBlock(name(node)))
                out += QLatin1Char('\n');
        }
        // Reaching root ends the walk, so root's own siblings are never visited.
        node = node && node != root ? node->next : nullptr;
    }
    return out;
}

QString rawText(const xmlNode* node)
{
    QString out;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (isText(child))
            out += contentOf(child);
    return out;
}

void forEachElement(const xmlNode* root, const std::function<bool(const xmlNode*)>& visit)
{
    const xmlNode* node = root ? root->children : nullptr;
    while (node) {
        // visit is called on every element; returning false skips that element's subtree, and the
        // walk goes on with its sibling.
        if (isElement(node) && visit(node) && node->children) {
            node = node->children;
            continue;
        }
        while (node && node != root && !node->next)
            node = node->parent;
        node = node && node != root ? node->next : nullptr;
    }
}

long lineOf(const xmlNode* node)
{
    return xmlGetLineNo(node);
}

} // namespace zelmora::web::html
