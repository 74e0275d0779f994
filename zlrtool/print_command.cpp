#include "print_command.h"

#include "recipe_file.h"
#include "recipeprinter.h"
#include "zlrtool.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <algorithm>
#include <optional>

namespace zlrtool
{
namespace
{

const char kPrintHelp[] = R"(Usage: zlrtool print FILE [--recipes LIST] --pdf OUT.pdf

Writes the printed pages of the recipes of FILE to the PDF file OUT.pdf, laid out as the
editor prints them (A4): each recipe starts on a new page, and every page's footer holds
the dish name and the page number within the recipe ("1 / 2").
  --recipes LIST   the recipes to print, by number: "3", "5-9", "1,3,5-9" (all by default);
                   they are printed in file order, each once
  --pdf OUT.pdf    the file to write; it is replaced only once the whole PDF is written
FILE is only read: it is never created, changed or locked.
)";

void say(QIODevice& dev, const QString& text)
{
    dev.write(text.toUtf8());
}

// "3,5-9" as the sorted recipe numbers it names, each within 1..count; nothing when malformed
// (with why in error).
std::optional<QList<int>> parseRecipes(const QString& list, int count, QString* error)
{
    QList<int> numbers;
    for (const QString& rawItem : list.split(QLatin1Char(','))) {
        const QString item = rawItem.trimmed();
        const qsizetype dash = item.indexOf(QLatin1Char('-'), 1);
        bool okFirst = false, okLast = false;
        const int first = (dash < 0 ? item : item.left(dash)).trimmed().toInt(&okFirst);
        const int last = dash < 0 ? first : item.mid(dash + 1).trimmed().toInt(&okLast);
        if (!okFirst || (dash >= 0 && !okLast) || first > last) {
            *error = QStringLiteral("\"%1\" in --recipes is not a recipe number or a range like 5-9").arg(item);
            return std::nullopt;
        }
        if (first < 1 || last > count) {
            *error = QStringLiteral("--recipes %1: the file holds recipes 1 to %2").arg(item).arg(count);
            if (count == 0)
                *error = QStringLiteral("--recipes %1: the file holds no recipes").arg(item);
            return std::nullopt;
        }
        for (int n = first; n <= last; ++n)
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

QByteArray printHelp()
{
    return QByteArray(kPrintHelp);
}

int runPrint(const QStringList& args, QIODevice& out, QIODevice& err)
{
    auto usage = [&](const QString& what) {
        say(err, QStringLiteral("zlrtool: ") + what + QStringLiteral("\n\n"));
        err.write(kPrintHelp);
        return int(Usage);
    };
    auto failed = [&](const QString& who, const QString& what) {
        say(err, QStringLiteral("zlrtool: %1: %2\n").arg(who, what));
        return int(Failed);
    };

    QStringList positionals;
    std::optional<QString> recipes, pdf;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            positionals << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out.write(kPrintHelp);
            return Ok;
        }
        std::optional<QString>* target = nullptr;
        const QString name = a.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("--recipes"))
            target = &recipes;
        else if (name == QLatin1String("--pdf"))
            target = &pdf;
        else
            return usage(QStringLiteral("unknown option \"%1\"").arg(a));
        if (a.contains(QLatin1Char('=')))
            *target = a.section(QLatin1Char('='), 1);
        else if (++i < args.size())
            *target = args[i];
        else
            return usage(QStringLiteral("%1 needs a value").arg(name));
    }
    if (positionals.size() != 1)
        return usage(positionals.isEmpty() ? QStringLiteral("missing file name")
                                           : QStringLiteral("too many arguments"));
    if (!pdf || pdf->isEmpty())
        return usage(QStringLiteral("--pdf OUT.pdf is needed: the file to write"));
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return failed(*pdf, QStringLiteral("printing needs a Qt GUI application"));

    const QString& path = positionals[0];
    zelmora::RecipeFile file;
    if (!file.openForReading(path))
        return failed(path, QStringLiteral("cannot read: ") + file.errorString());
    // The PDF must never take the place of the recipe file it is made from.
    const QString target = QFileInfo(*pdf).canonicalFilePath();
    if (!target.isEmpty() && target == QFileInfo(path).canonicalFilePath())
        return usage(QStringLiteral("--pdf %1 is the recipe file itself").arg(*pdf));

    QList<int> numbers;
    if (recipes) {
        QString error;
        const std::optional<QList<int>> parsed = parseRecipes(*recipes, file.recordCount(), &error);
        if (!parsed)
            return usage(error);
        numbers = *parsed;
    } else {
        for (int n = 1; n <= file.recordCount(); ++n)
            numbers << n;
    }
    if (numbers.isEmpty())
        return usage(QStringLiteral("%1 holds no recipes: there is nothing to print").arg(path));

    zelmora::print::PdfOptions options;
    options.title = QFileInfo(path).completeBaseName();
    QString error;
    bool readFailed = false;
    const bool written = zelmora::print::writePdf(
        *pdf, options, int(numbers.size()),
        [&](int i, zelmora::RecipeRecord& rec) {
            readFailed = !file.readRecord(numbers[i], rec);
            return !readFailed;
        },
        &error);
    if (readFailed)
        return failed(path, QStringLiteral("read failed: ") + file.errorString());
    if (!written)
        return failed(*pdf, QStringLiteral("cannot write: ") + error);
    const qsizetype n = numbers.size();
    say(out, QStringLiteral("printed %1 %2 to %3\n").arg(n).arg(QLatin1String(n == 1 ? "recipe" : "recipes"), *pdf));
    return Ok;
}

} // namespace zlrtool
