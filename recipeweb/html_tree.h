#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Small helpers over libxml2's HTML parser, shared by the page reader and the text cleaner.
// The parser is never given network access, and nothing in a page is run.
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace zelmora::web::html
{

struct DocDeleter {
    void operator()(xmlDoc* doc) const;
};
using Document = std::unique_ptr<xmlDoc, DocDeleter>;

// Parses UTF-8 bytes as HTML, ignoring any charset the page declares (the caller has
// converted it already). Never null for a non-empty input.
Document parse(const char* utf8, qsizetype len);

// The element's name in lower case, or an empty text for other nodes.
QString name(const xmlNode* node);
bool isElement(const xmlNode* node);
bool hasAttribute(const xmlNode* node, const char* attribute);
QString attribute(const xmlNode* node, const char* attribute);

// The text of a node as a reader sees it: block elements and <br> start a new line;
// script, style and template content is left out.
QString innerText(const xmlNode* node);
// The text of all text children, as it stands (for a script's content).
QString rawText(const xmlNode* node);

// Visits the elements below root in document order; visit returns whether to go into the
// element's children. No recursion, so no nesting depth can exhaust the stack.
void forEachElement(const xmlNode* root, const std::function<bool(const xmlNode*)>& visit);
// The source line of a node (for messages).
long lineOf(const xmlNode* node);

} // namespace zelmora::web::html
