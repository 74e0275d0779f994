#pragma once

#include <QString>
#include <QStringList>

namespace zelmora::web
{

// The dish kind (an index into DISH_KINDS) that a recipe's categories name, or 0 ("(なし)")
// when none or more than one kind is named. categories are tried first, then keywords,
// then cuisines: the first of them that names any kind decides. A term names a kind when it
// equals the kind's own name or one of the words of the table in kind_table.cpp (case and
// width of letters aside). A general dessert word yields to a specific dessert kind.
int kindFor(const QStringList& categories, const QStringList& keywords, const QStringList& cuisines);

} // namespace zelmora::web
