#pragma once

#include "print/recipeprinter.h"
#include "store/recipe_record.h"

#include <QObject>

class EditorSession;
class QPrinter;
class RecipeStore;

// The print commands: the recipe on screen on paper, in a PDF file or in the preview window,
// stored first if edited. The print dialog's レシピの配置 tab chooses pages or cards; the
// preview shows the layout last chosen there.
class PrintCommands : public QObject
{
    Q_OBJECT
public:
    explicit PrintCommands(EditorSession& session);

public Q_SLOTS:
    void print();
    void preview();

private:
    // The recipe to print: stores an edit first; false (with the message shown) when there is none.
    bool recipeToPrint(zelmora::RecipeRecord* rec);
    // Prints rec with printer's settings; a failure is reported.
    void printOn(QPrinter* printer, const zelmora::RecipeRecord& rec);

    EditorSession& session_;
    RecipeStore& store_;
    zelmora::print::PrintLayout layout_ = zelmora::print::PrintLayout::Pages;
};
