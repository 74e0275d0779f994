#pragma once

#include <QStringList>

class QIODevice;

namespace zlrtool
{

// The usage text of find.
extern const char kFindHelp[];

// Runs "zlrtool find" with the arguments after the command name.
int find(const QStringList& args, QIODevice& out, QIODevice& err);

} // namespace zlrtool
