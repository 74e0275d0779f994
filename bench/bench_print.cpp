/*
 * Times printing recipes to PDF and the editor's print preview, each against a bare baseline that
 * draws the same texts with QTextDocument. printSection builds files of 100 and 400 records with
 * makeFile and benchRecipe, and times runPrint against barePdf through Table::compare. It then
 * adds a row comparing the cost per 100 recipes at both sizes. previewRows installs hooks for
 * message boxes, file dialogs and the preview dialog so that opening a file and previewing run
 * without a user, and it clears the hooks afterwards. bareRecipes draws the baseline for both the
 * PDF rows and the preview row.
 */
#include "bench/bench_print.h"

#include "editor/filecommands.h"
#include "editor/mainwindow.h"
#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "platform/printdialog.h"
#include "print/recipeprinter.h"
#include "store/dish_kinds.h"
#include "store/recipe_file.h"
#include "store/text_fields.h"
#include "zlrtool/pages.h"
#include "zlrtool/zlrtool.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace bench
{
namespace
{

// A recipe a cook would print: a short list of ingredients and a method of a dozen steps.
zelmora::RecipeRecord benchRecipe(int i)
{
    zelmora::RecipeRecord r;
    // Every field follows from i alone, so the tool and the baseline print identical texts;
    // DishKind is i % 26, so recipe 27 gets kind 1.
    r.DishName = QStringLiteral("鶏の照り焼き%1").arg(i);
    r.DishKind = qint16(i % 26);
    r.Note1 = QStringLiteral("家族の好物。");
    r.Ingredients = QStringLiteral("鶏もも肉 2枚\r\nしょうゆ 大さじ2\r\nみりん 大さじ2\r\n砂糖 小さじ1\r\n酒 大さじ1");
    QStringList steps;
    for (int s = 1; s <= 12; ++s)
        steps << QStringLiteral("%1. 鶏肉の皮目を下にしてフライパンに入れ、中火でこんがりと焼き色をつける。").arg(s);
    // Lines are joined with CRLF as stored fields keep them; bareRecipes turns each into a single
    // newline.
    r.Method = steps.join(QStringLiteral("\r\n"));
    r.Nutrients = QStringLiteral("エネルギー 520 kcal\r\n塩分 2.4 g");
    r.Note2 = QStringLiteral("お弁当にも。");
    r.CreatedOn = r.UpdatedOn = 46000.5;
    return r;
}

QString makeFile(const QString& path, int count)
{
    // Removing first makes each call build its file from nothing.
    QFile::remove(path);
    zelmora::RecipeFile f;
    if (!f.open(path))
        qFatal("cannot create %s", qPrintable(path));
    // Record numbers start at 1, matching the i that benchRecipe receives; commit follows the last
    // write.
    for (int i = 1; i <= count; ++i)
        f.writeRecord(i, benchRecipe(i));
    f.commit();
    return path;
}

double runPrint(const QString& file, const QString& pdf)
{
    // Output and errors go to memory buffers, and the error text is shown if the command fails.
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // Only the zlrtool::run call is timed; the buffers are set up outside the timed lambda.
    return millisecondsOf([&] {
        if (zlrtool::run({QStringLiteral("print"), file, QStringLiteral("--pdf"), pdf}, out, err, nullptr,
                         zlrtool::kPagesInProcess) != 0)
            qFatal("zlrtool print failed: %s", err.data().constData());
    });
}

// The bare baseline: the same texts (name, kind and dates, captions, every field, the footer's
// name and "n / m") in the same font (family, body size, unshaped) on the same page, as one plain
// text document per recipe drawn page by page. No headings, columns, rules, sizes or colours, and
// no safe write.
void bareRecipes(QPagedPaintDevice& device, int count)
{
    // One painter spans all recipes, so they land in one document, separated by newPage.
    QPainter painter(&device);
    const QSizeF page(device.width(), device.height());
    QFont font(zelmora::print::fontFamily());
    font.setPointSizeF(10.5);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    using zelmora::RecipeRecord;
    using zelmora::textField;
    // The fields in the order the page prints them.
    const zelmora::TextField* const printed[] = {
        &textField(&RecipeRecord::Ingredients), &textField(&RecipeRecord::Method), &textField(&RecipeRecord::Nutrients),
        &textField(&RecipeRecord::Note1), &textField(&RecipeRecord::Note2)};
    bool first = true;
    for (int i = 1; i <= count; ++i) {
        const zelmora::RecipeRecord r = benchRecipe(i);
        QTextDocument doc;
        // Laying out against the device gives pageCount and line breaks at the device's
        // resolution, so the page splits match what is drawn.
        doc.documentLayout()->setPaintDevice(&device);
        doc.setDefaultFont(font);
        doc.setPageSize(page);
        QStringList texts{r.DishName, zelmora::dishKindName(r.DishKind),
                          QStringLiteral("作成日：2025/12/09　　最終更新日：2025/12/09")};
        for (const zelmora::TextField* f : printed)
            texts << f->captionText() << r.*f->member;
        doc.setPlainText(texts.join(QLatin1Char('\n')).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const int pages = doc.pageCount();
        for (int p = 0; p < pages; ++p) {
            // The device already holds a first page, so newPage is called only before later pages,
            // which avoids a blank first sheet.
            if (!first)
                device.newPage();
            first = false;
            painter.save();
            // For page p = 2 of height h, the content from y = 2h to 3h is shifted up by 2h to the
            // top of this sheet, and the clip rectangle keeps only that band.
            painter.translate(0, -p * page.height());
            doc.drawContents(&painter, QRectF(QPointF(0, p * page.height()), page));
            painter.restore();
            // The footer is drawn after restore, in unshifted coordinates at the bottom edge, for
            // example "name 2 / 3".
            painter.drawText(QPointF(0, page.height()),
                             QStringLiteral("%1 %2 / %3").arg(r.DishName).arg(p + 1).arg(pages));
        }
    }
}

void barePdf(const QString& pdf, int count)
{
    QPdfWriter writer(pdf);
    // The same page layout as the real print, so page size and margins match.
    writer.setPageLayout(zelmora::print::defaultPageLayout());
    bareRecipes(writer, count);
}

void previewRows(Table& table, const QString& file, int rounds)
{
    // Every message box is answered OK and every file dialog with the recipe file, so
    // files().open() loads it without waiting.
    platform::setMessageHook([](const QString&, int, const QString&) { return int(platform::AnswerOk); });
    platform::CommonDialog::setHook([&](const platform::CommonDialog&, bool) { return std::optional<QString>(file); });
    // Both windows are shown and painted once (the preview renders its pages as it is shown).
    platform::setPrintPreviewHook([](QPrintPreviewDialog& preview) {
        preview.show();
        QApplication::processEvents();
    });
    MainWindow window;
    window.show();
    window.files().open();
    // The editor's preview action is looked up by object name and triggered like a menu click.
    QAction* preview = window.findChild<QAction*>(QString::fromLatin1(objname::editor::PrintPreview));
    table.compare(
        QStringLiteral("Print preview of one recipe opened"), rounds, [&] { preview->trigger(); },
        [] {
            // The same recipe's texts drawn bare into the same kind of preview window.
            QPrinter printer(QPrinter::HighResolution);
            // A high-resolution printer with the print module's margins gives the bare preview the
            // same printable area.
            printer.setPageMargins(zelmora::print::pageMargins(), QPageLayout::Millimeter);
            QPrintPreviewDialog bare(&printer);
            QObject::connect(&bare, &QPrintPreviewDialog::paintRequested,
                             [](QPrinter* target) { bareRecipes(*target, 1); });
            bare.show();
            QApplication::processEvents();
        },
        QStringLiteral("<= 1.3x bare preview"), [](double o, double b) { return o <= 1.3 * b; });
    // The hooks are cleared so that later code sees real dialogs again.
    platform::setPrintPreviewHook({});
    platform::CommonDialog::setHook({});
    platform::setMessageHook({});
}

} // namespace

void printSection(Table& table, const QString& dir, int rounds)
{
    // Each round overwrites both PDF files.
    const QString pdf = dir + QStringLiteral("/print.pdf");
    const QString bare = dir + QStringLiteral("/bare.pdf");
    std::vector<double> per100;
    for (int count : {100, 400}) {
        const QString file = makeFile(dir + QStringLiteral("/print%1.zlr").arg(count), count);
        runPrint(file, pdf); // fonts found and loaded once, before any timing
        const Row row = table.compare(
            QStringLiteral("zlrtool print to PDF [%1]").arg(count), rounds, [&] { runPrint(file, pdf); },
            [&] { barePdf(bare, count); }, QStringLiteral("<= 1.3x QPdfWriter+QTextDocument"),
            [](double o, double b) { return o <= 1.3 * b; });
        // The time is normalised to 100 recipes: 400 recipes at 800 ms give 200 ms.
        per100.push_back(row.ours * 100 / count);
    }
    // The 400-record figure is ours and the 100-record figure is the baseline; 200 against 180 is
    // 1.11x, which is met.
    table.add({QStringLiteral("zlrtool print per 100 recipes, 400 vs 100 (ms)"), per100[1], per100[0],
               QStringLiteral("<= 1.2x (linear growth)"), per100[1] <= 1.2 * per100[0]});
    // A one-record file, with twice the rounds of the print rows.
    previewRows(table, makeFile(dir + QStringLiteral("/preview.zlr"), 1), rounds * 2);
}

} // namespace bench
