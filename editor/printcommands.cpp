#include "editor/printcommands.h"

#include "editor/messages.h"
#include "editor/session.h"
#include "platform/messagebox.h"
#include "platform/printdialog.h"
#include "print/recipeprinter.h"

#include <QFileInfo>
#include <QPrinter>
#include <QWidget>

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

PrintCommands::PrintCommands(EditorSession& session)
    : QObject(session.window()), session_(session), store_(session.store())
{
}

bool PrintCommands::recipeToPrint(RecipeRecord* rec)
{
    if (session_.refuseWithoutRecipe(msg::NoFile))
        return false;
    // As paging does: an edit is stored first, and a failed store ends the command.
    if (!session_.StoreCurrent())
        return false;
    // What is on screen; a blank new recipe prints as a blank form to write on.
    *rec = session_.recordFromScreen();
    return true;
}

void PrintCommands::printOn(QPrinter* printer, const RecipeRecord& rec)
{
    namespace print = zelmora::print;
    const QString pdf = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    bool printed = false;
    if (!pdf.isEmpty()) {
        // A PDF file is written whole or not at all, and never over the open recipe file.
        const QString target = QFileInfo(pdf).canonicalFilePath();
        if (store_.isOpen() && !target.isEmpty() && target == QFileInfo(store_.OpenFilePath()).canonicalFilePath()) {
            platform::messageBox(msg::PrintOverRecipes, platform::Exclamation, msg::Title, session_.window());
            return;
        }
        const print::PdfOptions options{printer->pageLayout(), pageRange(*printer), printer->docName()};
        printed = print::writePdf(pdf, options, 1, [&rec](int, RecipeRecord& out) {
            out = rec;
            return true;
        });
    } else {
        print::RecipePrinter pages(printer, pageRange(*printer));
        pages.print(rec);
        printed = pages.finish();
    }
    if (!printed)
        platform::messageBox(msg::PrintFailed, platform::Exclamation, msg::Title, session_.window());
}

void PrintCommands::print()
{
    RecipeRecord rec;
    if (!recipeToPrint(&rec))
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, rec);
    if (platform::printDialog(&printer, session_.window()))
        printOn(&printer, rec);
}

void PrintCommands::preview()
{
    RecipeRecord rec;
    if (!recipeToPrint(&rec))
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, rec);
    platform::printPreview(
        &printer, [this, &rec](QPrinter* target) { printOn(target, rec); }, session_.window());
}
