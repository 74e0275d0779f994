#include "editor/printcommands.h"

#include "editor/messages.h"
#include "editor/session.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "platform/printdialog.h"
#include "print/recipeprinter.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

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

// The print dialog's tab that chooses the layout, showing current.
std::unique_ptr<QWidget> layoutTab(zelmora::print::PrintLayout current)
{
    auto tab = std::make_unique<QWidget>();
    tab->setObjectName(QString::fromLatin1(objname::print::LayoutTab));
    tab->setWindowTitle(QStringLiteral("レシピの配置"));
    auto* pages = new QRadioButton(QStringLiteral("1 ページに 1 レシピ"), tab.get());
    pages->setObjectName(QString::fromLatin1(objname::print::PageLayout));
    auto* cards = new QRadioButton(QStringLiteral("カード (1 枚の用紙の上下に 2 レシピ)"), tab.get());
    cards->setObjectName(QString::fromLatin1(objname::print::CardLayout));
    auto* about = new QLabel(QStringLiteral("カードは用紙を半分ずつ使います (A4 なら A5 が 2 枚)。"
                                            "切り取り線で切り分けられます。"
                                            "半分に収まらないレシピは次の半分に続きます。"),
                             tab.get());
    about->setWordWrap(true);
    (current == zelmora::print::PrintLayout::Cards ? cards : pages)->setChecked(true);
    auto* column = new QVBoxLayout(tab.get());
    column->addWidget(pages);
    column->addWidget(cards);
    column->addWidget(about);
    column->addStretch();
    return tab;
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
        const print::PdfOptions options{printer->pageLayout(), pageRange(*printer), printer->docName(), layout_};
        printed = print::writePdf(pdf, options, 1, [&rec](int, RecipeRecord& out) {
            out = rec;
            return true;
        });
    } else {
        print::RecipePrinter pages(printer, pageRange(*printer), layout_);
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
    const std::unique_ptr<QWidget> tab = layoutTab(layout_);
    if (!platform::printDialog(&printer, session_.window(), {tab.get()}))
        return;
    const bool cards = tab->findChild<QRadioButton*>(QString::fromLatin1(objname::print::CardLayout))->isChecked();
    layout_ = cards ? zelmora::print::PrintLayout::Cards : zelmora::print::PrintLayout::Pages;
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
