// The print commands: the recipe on screen on paper, in a PDF file or in the preview window.
#include "mainwindow.h"

#include "messagebox.h"
#include "messages.h"
#include "printdialog.h"
#include "recipeprinter.h"

#include <QFileInfo>
#include <QPrinter>

using zelmora::RecipeRecord;

namespace
{

zelmora::print::PageRange pageRange(const QPrinter& printer)
{
    if (printer.printRange() != QPrinter::PageRange)
        return {};
    return {printer.fromPage(), printer.toPage()};
}

// The printer's own paper; the page's margins; the dish name as the job's name.
void setUpPrinter(QPrinter& printer, const RecipeRecord& rec)
{
    printer.setPageMargins(zelmora::print::pageMargins(), QPageLayout::Millimeter);
    const QString name = zelmora::shownText(rec.DishName);
    printer.setDocName(name.isEmpty() ? QStringLiteral("Zelmora") : name);
}

} // namespace

bool MainWindow::recipeToPrint(RecipeRecord* rec)
{
    if (refuseWithoutRecipe(msg::NoFile))
        return false;
    // As paging does: an edit is stored first, and a failed store ends the command.
    if (!StoreCurrent())
        return false;
    // What is on screen; a blank new recipe prints as a blank form to write on.
    *rec = recordFromScreen();
    return true;
}

void MainWindow::printOn(QPrinter* printer, const RecipeRecord& rec)
{
    namespace print = zelmora::print;
    const QString pdf = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    bool printed = false;
    if (!pdf.isEmpty()) {
        // A PDF file is written whole or not at all, and never over the open recipe file.
        const QString target = QFileInfo(pdf).canonicalFilePath();
        if (store_.isOpen() && !target.isEmpty() && target == QFileInfo(store_.file().path()).canonicalFilePath()) {
            platform::messageBox(msg::PrintOverRecipes, platform::Exclamation, msg::Title, this);
            return;
        }
        QString error;
        const print::PdfOptions options{printer->pageLayout(), pageRange(*printer), printer->docName()};
        printed = print::writePdf(
            pdf, options, 1,
            [&rec](int, RecipeRecord& out) {
                out = rec;
                return true;
            },
            &error);
    } else {
        print::RecipePrinter pages(printer, pageRange(*printer));
        pages.print(rec);
        printed = pages.finish();
    }
    if (!printed)
        platform::messageBox(msg::PrintFailed, platform::Exclamation, msg::Title, this);
}

void MainWindow::printRecipe()
{
    RecipeRecord rec;
    if (!recipeToPrint(&rec))
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, rec);
    if (platform::printDialog(&printer, this))
        printOn(&printer, rec);
}

void MainWindow::previewRecipe()
{
    RecipeRecord rec;
    if (!recipeToPrint(&rec))
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, rec);
    platform::printPreview(
        &printer, [this, &rec](QPrinter* target) { printOn(target, rec); }, this);
}
