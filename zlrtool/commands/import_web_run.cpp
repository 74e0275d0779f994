#include "recipeweb/field_report.h"
#include "recipeweb/schema_import.h"
#include "store/oledate.h"
#include "zlrtool/command.h"
#include "zlrtool/output.h"
#include "zlrtool/pages.h"
#include "zlrtool/recipe_append.h"
#include "zlrtool/recipe_fields.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/zlrtool.h"

namespace zlrtool
{

using zelmora::RecipeRecord;

namespace
{

// Why a page gave no recipe, for the command line.
QString pageFailure(const zelmora::Error& error)
{
    using Code = zelmora::Error::Code;
    switch (error.code) {
    case Code::OpenFailed:
    case Code::ReadFailed:
    case Code::NotAFile:
        return QStringLiteral("cannot read: ") + zelmora::readFailure(error);
    case Code::TooLarge:
        return error.detail.isEmpty()
                   ? QStringLiteral("too large; pages of up to %1 MiB are read").arg(zelmora::web::MAX_PAGE_BYTES >> 20)
                   : QStringLiteral("too large (%1 MiB); pages of up to %2 MiB are read")
                         .arg(error.detail.toLongLong() >> 20)
                         .arg(zelmora::web::MAX_PAGE_BYTES >> 20);
    default:
        return error.detail;
    }
}

} // namespace

int importWebInProcess(const Invocation& call)
{
    const QStringList pages = call.args.positionals.mid(0, call.args.positionals.size() - 1);
    const QString path = call.args.positionals.last();
    Output& out = call.out;
    Output& err = call.err;
    if (const QString what = notARecipeFile(path); !what.isEmpty()) {
        err << "zlrtool: " << path << ": cannot write: " << what << "; nothing was imported\n";
        return Failed;
    }
    const double now = zelmora::oleNow();
    QList<RecipeRecord> recipes;
    QList<QList<zelmora::web::DroppedLines>> dropped;
    QStringList sources;
    int status = Ok;
    for (const QString& page : pages) {
        zelmora::web::ImportedRecipes found;
        zelmora::Error error;
        if (!zelmora::web::recipesFromFile(page, now, &found, &error)) {
            err << "zlrtool: " << page << ": " << pageFailure(error) << "; nothing imported from it\n";
            status = Failed;
            continue;
        }
        for (const QString& note : found.notes)
            err << "zlrtool: " << page << ": skipped: " << note << '\n';
        recipes << found.recipes;
        dropped << found.dropped;
        for (qsizetype i = 0; i < found.recipes.size(); ++i)
            sources << page;
    }
    if (recipes.isEmpty()) {
        err << "zlrtool: " << path << ": no recipe to import; the file was not changed\n";
        return Failed;
    }

    // Characters the file lacks are converted where they have a faithful form.
    QList<QList<zelmora::cp932::FieldConversion>> conversions;
    for (RecipeRecord& rec : recipes)
        conversions << zelmora::cp932::makeStorable(rec);

    int before = 0, after = 0;
    zelmora::Error error;
    QString report;
    // Lines a field had no room for, said on stderr once the recipes are stored.
    QString leftOut;
    const bool ok = appendRecipes(
        path, recipes,
        [&](int n, const RecipeRecord& rec, const zelmora::EncodeReport& encoded) {
            const qsizetype at = n - before - 1;
            const QString who =
                QStringLiteral("recipe %1 (\"%2\") from %3").arg(n).arg(oneLine(rec.DishName), sources[at]);
            report += who + QLatin1Char('\n');
            for (const zelmora::cp932::FieldConversion& c : conversions[at])
                if (!c.changes.isEmpty())
                    report += QStringLiteral("  %1: converted to characters code page 932 holds: %2\n")
                                  .arg(QLatin1String(c.field->key), conversionText(c.changes));
            if (!encoded.cut && !encoded.replaced && dropped[at].isEmpty())
                return;
            for (const zelmora::web::FieldIssue& issue : zelmora::web::fieldIssues(rec, dropped[at])) {
                if (issue.lines > 0)
                    leftOut += QStringLiteral("zlrtool: %1: recipe %2: ").arg(sources[at]).arg(n) +
                               QStringLiteral("%1: %2 of %3 lines imported, %4 left out (the field holds %5 bytes)\n")
                                   .arg(QLatin1String(issue.field->key))
                                   .arg(issue.keptLines)
                                   .arg(issue.lines)
                                   .arg(issue.lines - issue.keptLines)
                                   .arg(issue.field->width);
                if (issue.cut)
                    report += QStringLiteral("  %1 was cut to its %2 bytes\n")
                                  .arg(QLatin1String(issue.field->key))
                                  .arg(issue.field->width);
                if (!issue.replaced.isEmpty())
                    report +=
                        QStringLiteral("  %1: characters that code page 932 cannot hold were stored as \"?\": %2\n")
                            .arg(QLatin1String(issue.field->key), unkeptText(issue.replaced));
            }
        },
        &before, &after, &error);
    if (!ok) {
        err << "zlrtool: " << path << ": " << appendFailure(error, before, recipes.size())
            << "; nothing was imported\n";
        return Failed;
    }
    const int added = after - before;
    report += QStringLiteral("imported %1 %2 into %3 as %4; it now holds %5\n")
                  .arg(added)
                  .arg(added == 1 ? QStringLiteral("recipe") : QStringLiteral("recipes"))
                  .arg(path)
                  .arg(added == 1 ? QStringLiteral("recipe %1").arg(after)
                                  : QStringLiteral("recipes %1 to %2").arg(before + 1).arg(after))
                  .arg(after);
    out << report;
    err << leftOut;
    return status;
}

} // namespace zlrtool
