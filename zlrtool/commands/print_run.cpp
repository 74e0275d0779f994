#include "print/recipeprinter.h"
#include "zlrtool/command.h"
#include "zlrtool/output.h"
#include "zlrtool/pages.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/zlrtool.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <optional>

namespace zlrtool
{

namespace
{

// "3,5-9" as the sorted recipe numbers it names, each once and within 1..count; nothing when
// it names something else (BadContent, with why in detail).
std::optional<QList<int>> parseRecipes(const QString& list, int count, zelmora::Error* error)
{
    auto refuse = [error](const QString& why) -> std::optional<QList<int>> {
        zelmora::fail(error, {zelmora::Error::Code::BadContent, 0, {}, why});
        return std::nullopt;
    };
    if (list.trimmed().isEmpty())
        return refuse(QStringLiteral("--recipes names no recipes (give numbers like 3,5-9, or all)"));
    QList<int> numbers;
    for (const QString& rawItem : list.split(QLatin1Char(','))) {
        const QString item = rawItem.trimmed();
        const qsizetype dash = item.indexOf(QLatin1Char('-'), 1);
        bool okFirst = false, okLast = false;
        const int first = (dash < 0 ? item : item.left(dash)).trimmed().toInt(&okFirst);
        const int last = dash < 0 ? first : item.mid(dash + 1).trimmed().toInt(&okLast);
        if (!okFirst || (dash >= 0 && !okLast) || first > last)
            return refuse(QStringLiteral("\"%1\" in --recipes is not a recipe number or a range like 5-9").arg(item));
        if (first < 1 || last > count)
            return refuse(count == 0
                              ? QStringLiteral("--recipes %1: the file holds no recipes").arg(item)
                              : QStringLiteral("--recipes %1: the file holds recipes 1 to %2").arg(item).arg(count));
        for (int n = first; n <= last; ++n)
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

int printInProcess(const Invocation& call)
{
    const QString& path = call.args.positionals[0];
    const QString pdf = call.args.value("--pdf");
    auto wrong = [&](const QString& what) {
        call.err << "zlrtool: " << what << '\n';
        return Usage;
    };
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        call.err << "zlrtool: print needs a Qt GUI application\n";
        return Failed;
    }
    zelmora::RecipeFile file;
    if (!openForReading(file, path, call.err))
        return Failed;
    // The PDF must never take the place of the recipe file it is made from.
    const QString target = QFileInfo(pdf).canonicalFilePath();
    if (!target.isEmpty() && target == QFileInfo(path).canonicalFilePath())
        return wrong(QStringLiteral("--pdf %1 is the recipe file itself").arg(pdf));

    QList<int> numbers;
    if (call.args.value("--recipes") != QLatin1String("all")) {
        zelmora::Error problem;
        const std::optional<QList<int>> parsed =
            parseRecipes(call.args.value("--recipes"), file.recordCount(), &problem);
        if (!parsed)
            return wrong(problem.detail);
        numbers = *parsed;
    } else {
        for (int n = 1; n <= file.recordCount(); ++n)
            numbers << n;
    }
    if (numbers.isEmpty())
        return wrong(QStringLiteral("%1 holds no recipes: there is nothing to print").arg(path));

    zelmora::print::PdfOptions options;
    options.title = QFileInfo(path).completeBaseName();
    if (call.args.value("--layout") == QLatin1String("card"))
        options.printLayout = zelmora::print::PrintLayout::Cards;
    zelmora::Error error;
    bool readOk = true;
    zelmora::Error readError;
    const bool written = zelmora::print::writePdf(
        pdf, options, int(numbers.size()),
        [&](int i, zelmora::RecipeRecord& rec) { return readOk = file.readRecord(numbers[i], rec, &readError); },
        &error);
    if (!readOk)
        return readFailed(file, readError, call.err);
    if (!written) {
        call.err << "zlrtool: " << pdf << ": cannot write: " << error.detail << '\n';
        return Failed;
    }
    const int n = int(numbers.size());
    call.out << "printed " << n << (n == 1 ? " recipe" : " recipes") << " to " << pdf << '\n';
    return Ok;
}

} // namespace zlrtool
