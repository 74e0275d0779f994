#include "store/dish_kinds.h"
#include "zlrtool/command.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_fields.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/text.h"
#include "zlrtool/zlrtool.h"

#include <QtEndian>
#include <climits>
#include <utility>

namespace zlrtool
{

namespace
{

using zelmora::RecipeFile;
using zelmora::RecipeRecord;

// "(-1 to 25)": the dish kinds isListedDishKind() accepts.
QString dishKindRange()
{
    return Text::tr("(%1 to %2)").arg(-1).arg(int(zelmora::DISH_KINDS.size()) - 1);
}

bool holdsData(const char* data, qsizetype len)
{
    const qsizetype used = qMin<qsizetype>(len, field::UsedBytes);
    for (qsizetype i = 0; i < used; ++i)
        if (data[i] != 0)
            return true;
    return false;
}

int check(const Invocation& call)
{
    const QString& path = call.args.positionals[0];
    Output& out = call.out;
    Output& err = call.err;
    RecipeFile file;
    if (!openForReading(file, path, err))
        return Failed;
    const int count = file.recordCount();
    int problems = 0;
    auto problem = [&](const QString& text) {
        out << text << '\n';
        ++problems;
    };
    for (const QString& header : headerProblems(file))
        problem(Text::tr("header: %1").arg(header));
    const qint64 whole = wholeRecipes(file.size());

    zelmora::Error error;
    const bool ok = file.forEachSlot(
        2, INT_MAX,
        [&](int slot, const char* data, qsizetype len) {
            const int n = slot - 1;
            if (n > count) {
                if (holdsData(data, len))
                    problem(Text::tr("slot of recipe %1, past the count of %2, holds recipe data (\"%3\")")
                                .arg(QString::number(n), QString::number(count),
                                     oneLine(zelmora::trimTrailingSpaces(zelmora::decodeDishName(data, len)))));
                return;
            }
            if (n > whole)
                return; // cut off: told above
            const QString who = Text::tr("recipe %1: ").arg(n);
            const RecipeRecord rec = zelmora::decodeRecordTrimmed(data, len);
            if (!zelmora::isListedDishKind(rec.DishKind))
                problem(who + Text::tr("DishKind %1 is outside the list %2").arg(rec.DishKind).arg(dishKindRange()));
            for (const auto& [key, offset] :
                 {std::pair{"CreatedOn", field::CreatedOnOffset}, std::pair{"UpdatedOn", field::UpdatedOnOffset}}) {
                const quint16 tag = qFromLittleEndian<quint16>(data + offset);
                if (tag != zelmora::DATE_TAG)
                    problem(who + Text::tr("%1 stamp has type tag %2, not 7").arg(QLatin1String(key)).arg(tag));
            }
            // Decoding marks a byte pair that is no CP932 character with U+FFFD.
            for (const TextField& f : kTextFields)
                if ((rec.*f.member).contains(QChar::ReplacementCharacter))
                    problem(who +
                            Text::tr("%1 holds bytes that do not decode as code page 932").arg(QLatin1String(f.key)));
        },
        &error);
    if (!ok)
        return readFailed(file, error, err);

    const QString recipes = count == 1 ? Text::tr("%1 recipe").arg(count) : Text::tr("%1 recipes").arg(count);
    if (problems == 0)
        out << Text::tr("%1: %2, no problems found").arg(path, recipes) << '\n';
    else
        out << (problems == 1 ? Text::tr("%1: %2, %3 problem found") : Text::tr("%1: %2, %3 problems found"))
                   .arg(path, recipes, QString::number(problems))
            << '\n';
    return problems == 0 ? Ok : Problems;
}

} // namespace

extern const Command checkCommand = {
    .name = "check",
    .arguments = "FILE",
    .summary = QT_TRANSLATE_NOOP("zlrtool", "report damage in FILE without changing it"),
    .details =
        [] {
            return Text::tr(R"(Reports, without changing FILE:
  - a header count that is negative, above 32766, or beyond the length of the file
  - slots past the count that hold recipe data (recipes appended before a crash, or the
    slot a deletion leaves behind)
  - stamps whose type tag is not 7
  - dish kinds outside the list %1
  - texts that do not decode as code page 932
Exit status 0 only for a clean file, 1 when something was found.
)")
                .arg(dishKindRange());
        },
    .positionals = 1,
    .options = {},
    .run = &check,
};

} // namespace zlrtool
