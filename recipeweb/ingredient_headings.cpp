#include "recipeweb/ingredient_headings.h"

#include "recipeweb/html_tree.h"
#include "recipeweb/plain_text.h"

#include <QHash>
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

class Finder
{
public:
    explicit Finder(const xmlNode* root)
    {
        html::forEachElement(root, [&](const xmlNode* el) {
            order_.push_back(el);
            return true;
        });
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
        int tries = 0;
        for (size_t i = 0; i < order_.size() && tries < kMaxStarts; ++i) {
            if (!key(i).startsWith(keys.first()))
                continue;
            ++tries;
            QList<IngredientHeading> headings;
            if (tryFrom(i, keys, &headings))
                return headings;
            i = subtreeEnd(i);
        }
        return {};
    }

private:
    std::vector<const xmlNode*> order_;
    QHash<size_t, QString> keys_;

    const QString& key(size_t i)
    {
        auto it = keys_.find(i);
        if (it == keys_.end())
            it = keys_.insert(i, keyOf(html::innerText(order_[i])));
        return *it;
    }

    // The index of the last element inside order_[i].
    size_t subtreeEnd(size_t i) const
    {
        size_t j = i;
        while (j + 1 < order_.size() && isAncestor(order_[i], order_[j + 1]))
            ++j;
        return j;
    }

    // The innermost element at or inside order_[i] whose text starts with k.
    size_t innermost(size_t i, const QString& k)
    {
        const size_t end = subtreeEnd(i);
        for (size_t j = i + 1; j <= end; ++j)
            if (order_[j]->parent == order_[i] && key(j).startsWith(k))
                return innermost(j, k);
        return i;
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

    bool tryFrom(size_t start, const QStringList& keys, QList<IngredientHeading>* headings)
    {
        std::vector<const xmlNode*> items;
        size_t at = start;
        for (const QString& k : keys) {
            while (at < order_.size() && !key(at).startsWith(k))
                ++at;
            if (at >= order_.size())
                return false;
            const size_t item = innermost(at, k);
            items.push_back(order_[item]);
            at = subtreeEnd(item) + 1;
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
