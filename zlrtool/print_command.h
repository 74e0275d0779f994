#pragma once

#include <QStringList>

class QIODevice;

namespace zlrtool
{

// "zlrtool print FILE [--recipes LIST] --pdf OUT": the printed pages of recipes as a PDF.
// args are the arguments after "print". Needs a QGuiApplication (fonts). Returns the exit status.
int runPrint(const QStringList& args, QIODevice& out, QIODevice& err);

// The command's usage text.
QByteArray printHelp();

} // namespace zlrtool
