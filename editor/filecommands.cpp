#include "editor/filecommands.h"

#include "dialogs/aboutbox.h"
#include "dialogs/optionwindow.h"
#include "editor/mainwindow.h"
#include "editor/messages.h"
#include "platform/keys.h"
#include "platform/messagebox.h"

FileCommands::FileCommands(MainWindow& window) : QObject(&window), window_(window), store_(window.store()) {}

FileCommands::~FileCommands()
{
    delete optionWindow_.data();
}

void FileCommands::newFile()
{
    if (window_.CurrentRecord() != 0 &&
        platform::messageBox(QStringLiteral("ファイルがすでに開かれていますが、閉じますか？"), platform::OkCancel,
                             QStringLiteral("新規作成"), &window_) != platform::AnswerOk)
        return;
    // The open file is closed (its count written) only once a new name was chosen, so a
    // cancelled dialog leaves everything as it was.
    if (!store_.ChooseRecipeFile())
        return;
    if (!store_.isOpen()) {
        // The store reported the failed open; with no file there is no recipe to set up.
        window_.ForgetCurrentRecord();
        return;
    }
    if (window_.refuseAtLimit()) {
        window_.GetRecord(1);
        return;
    }
    // A blank recipe after the file's last one (an existing file keeps its recipes).
    window_.ShowNewRecipe();
}

void FileCommands::open()
{
    // A cancelled dialog changes nothing; otherwise recipe 1 of whatever is now open.
    if (store_.OpenRecipeFile())
        window_.GetRecord(1);
}

void FileCommands::openNamed(const QString& path)
{
    store_.OpenRecipeFileNamed(path);
    window_.GetRecord(1);
}

void FileCommands::save()
{
    if (window_.refuseWithoutRecipe(msg::NoFile))
        return;
    // Only the recipe; the count goes into the header at exit. The labels stay as they are.
    window_.StoreCurrent();
}

void FileCommands::saveAs()
{
    // Switches the file the recipe on screen will be stored into; nothing is copied.
    if (store_.ChooseRecipeFile() && !store_.isOpen())
        window_.ForgetCurrentRecord();
}

void FileCommands::closeFile()
{
    if (window_.CurrentRecord() == 0)
        return;
    // The recipe stays on screen, but can no longer be stored.
    store_.CloseRecipeFile();
    window_.ForgetCurrentRecord();
}

void FileCommands::showOption()
{
    if (!optionWindow_)
        optionWindow_ = new OptionWindow(window_.CommonDialog1(), window_.windowIcon());
    optionWindow_->setWindowState(optionWindow_->windowState() & ~Qt::WindowMinimized);
    optionWindow_->show();
    optionWindow_->raise();
    optionWindow_->activateWindow();
}

void FileCommands::maybeSave()
{
    if (exitAsked_)
        return;
    exitAsked_ = true;
    const int answer = platform::messageBox(QStringLiteral("データが更新されています。保存しますか？"), platform::YesNo,
                                            QStringLiteral("終了"), &window_);
    if (answer == platform::AnswerYes) {
        if (window_.CurrentRecord() != 0)
            window_.StoreCurrent();
        // Also a file emptied by deletions, which has no current recipe: its count (0) is
        // written, or the old count would bring the deleted recipes back.
        if (store_.isOpen())
            store_.CommitRecipeFile();
    } else if (store_.isOpen()) {
        store_.CloseWithoutHeader();
    }
}

void FileCommands::exit()
{
    window_.close();
}

// The edit items send their chord to the focused box. The keys go to the box itself,
// not through the menu's shortcuts, so an item run by its own chord acts once.
void FileCommands::undo()
{
    platform::sendKeys(QStringLiteral("^Z"), &window_);
}

void FileCommands::cut()
{
    platform::sendKeys(QStringLiteral("^X"), &window_);
}

void FileCommands::copy()
{
    platform::sendKeys(QStringLiteral("^C"), &window_);
}

void FileCommands::paste()
{
    platform::sendKeys(QStringLiteral("^V"), &window_);
}

void FileCommands::showHelp()
{
    // F1 opens the help at its contents page, wherever it is pressed.
    platform::sendKeys(QStringLiteral("{F1}"), &window_);
}

void FileCommands::showAbout()
{
    AboutBox about(window_.windowIcon(), &window_);
    about.Display();
}
