// The ファイル, 編集 and ヘルプ commands and the exit question.
#include "mainwindow.h"

#include "form3.h"
#include "form4.h"
#include "help.h"
#include "keys.h"
#include "messagebox.h"
#include "messages.h"

#include <QApplication>
#include <QLineEdit>

void MainWindow::newFile()
{
    if (currentRecord_ != 0 &&
        platform::messageBox(QStringLiteral("ファイルがすでに開かれていますが、閉じますか？"), platform::OkCancel,
                             QStringLiteral("新規作成"), this) != platform::AnswerOk)
        return;
    // The open file is closed (its count written) only once a new name was chosen, so a
    // cancelled dialog leaves everything as it was.
    if (!store_.ChooseRecipeFile())
        return;
    if (!store_.isOpen()) {
        // The store reported the failed open; with no file there is no recipe to set up.
        currentRecord_ = 0;
        return;
    }
    if (refuseAtLimit()) {
        GetRecord(1);
        return;
    }
    // A blank recipe after the file's last one (an existing file keeps its recipes).
    currentRecord_ = store_.RecordCount() + 1;
    ClearFields();
    RefreshLabels();
    text1_->setFocus();
}

void MainWindow::save()
{
    if (refuseWithoutRecipe(msg::NoFile))
        return;
    // Only the recipe; the count goes into the header at exit. The labels stay as they are.
    StoreCurrent();
}

void MainWindow::saveAs()
{
    // Switches the file the recipe on screen will be stored into; nothing is copied.
    if (store_.ChooseRecipeFile() && !store_.isOpen())
        currentRecord_ = 0;
}

void MainWindow::closeFile()
{
    if (currentRecord_ == 0)
        return;
    // The recipe stays on screen, but can no longer be stored.
    store_.CloseRecipeFile();
    currentRecord_ = 0;
}

void MainWindow::showOption()
{
    if (!form4_)
        form4_ = new Form4(commonDialog_, windowIcon());
    form4_->setWindowState(form4_->windowState() & ~Qt::WindowMinimized);
    form4_->show();
    form4_->raise();
    form4_->activateWindow();
}

void MainWindow::ExitQuestion()
{
    const int answer = platform::messageBox(QStringLiteral("データが更新されています。保存しますか？"), platform::YesNo,
                                            QStringLiteral("終了"), this);
    if (answer == platform::AnswerYes) {
        if (currentRecord_ != 0)
            StoreCurrent();
        // Also a file emptied by deletions, which has no current recipe: its count (0) is
        // written, or the old count would bring the deleted recipes back.
        if (store_.isOpen())
            store_.CommitRecipeFile();
    } else if (store_.isOpen()) {
        store_.CloseWithoutHeader();
    }
}

void MainWindow::exitProgram()
{
    if (!exitAsked_) {
        exitAsked_ = true;
        ExitQuestion();
    }
    close();
}

void MainWindow::endProgram()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
    QApplication::quit();
}

// The edit items send their chord to the focused box. The keys go to the box itself,
// not through the menu's shortcuts, so an item run by its own chord acts once.
void MainWindow::undo()
{
    platform::sendKeys(QStringLiteral("^Z"), this);
}

void MainWindow::cut()
{
    platform::sendKeys(QStringLiteral("^X"), this);
}

void MainWindow::copy()
{
    platform::sendKeys(QStringLiteral("^C"), this);
}

void MainWindow::paste()
{
    platform::sendKeys(QStringLiteral("^V"), this);
}

void MainWindow::showHelp()
{
    // F1 opens the help at its contents page, wherever it is pressed.
    platform::sendKeys(QStringLiteral("{F1}"), this);
}

void MainWindow::showAbout()
{
    Form3 about(windowIcon(), this);
    about.Display();
}
