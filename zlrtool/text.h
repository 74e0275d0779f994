#pragma once

#include <QCoreApplication>

namespace zlrtool
{

// zlrtool's words to the user (help, usage, errors and notices): English in the code, in
// Japanese under a Japanese locale from translations/zlrtool_ja.ts, which the program has
// built in (zelmora::loadProgramTranslation). Write a text as Text::tr("...") (context
// "zlrtool", which lupdate reads); a text in a table made before the program runs is marked
// QT_TRANSLATE_NOOP("zlrtool", "...") and given to Text::tr() where it is shown. Machine-read
// output (list, export, find's lines) is never translated.
class Text
{
    Q_DECLARE_TR_FUNCTIONS(zlrtool)
};

} // namespace zlrtool
