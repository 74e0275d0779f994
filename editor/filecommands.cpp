#include "editor/filecommands.h"

#include "dialogs/aboutbox.h"
#include "dialogs/optionwindow.h"
#include "editor/messages.h"
#include "editor/session.h"
#include "platform/keys.h"
#include "platform/messagebox.h"

#include <QWidget>

FileCommands::FileCommands(EditorSession& session, platform::CommonDialog* shared)
    : QObject(session.window()), session_(session), store_(session.store()), window_(session.window()), shared_(shared)
{
}

FileCommands::~FileCommands()
{
    delete optionWindow_.data();
}

void FileCommands::newFile()
{
    if (session_.CurrentRecord() != 0 &&
        platform::messageBox(QStringLiteral("ファイルがすでに開かれていますが、閉じますか？"), platform::OkCancel,
                             QStringLiteral("新規作成"), window_) != platform::AnswerOk)
        return;
    // The open file is closed (its count written) only once a new name was chosen, so a
    // cancelled dialog leaves everything as it was.
    if (!store_.ChooseRecipeFile())
        return;
    if (!store_.isOpen()) {
        // The store reported the failed open; with no file there is no recipe to set up.
        session_.ForgetCurrentRecord();
        return;
    }
    if (session_.refuseAtLimit()) {
        session_.GetRecord(1);
        return;
    }
    // A blank recipe after the file's last one (an existing file keeps its recipes).
    session_.ShowNewRecipe();
}

void FileCommands::open()
{
    // A cancelled dialog changes nothing; otherwise recipe 1 of whatever is now open.
    if (store_.OpenRecipeFile())
        session_.GetRecord(1);
}

void FileCommands::openNamed(const QString& path)
{
    store_.OpenRecipeFileNamed(path);
    session_.GetRecord(1);
}

void FileCommands::save()
{
    if (session_.refuseWithoutRecipe(msg::NoFile))
        return;
    // Only the recipe; the count goes into the header at exit. The labels stay as they are.
    session_.StoreCurrent();
}

void FileCommands::saveAs()
{
    // Switches the file the recipe on screen will be stored into; nothing is copied.
    if (store_.ChooseRecipeFile() && !store_.isOpen())
        session_.ForgetCurrentRecord();
}

void FileCommands::closeFile()
{
    if (session_.CurrentRecord() == 0)
        return;
    // The recipe stays on screen, but can no longer be stored.
    store_.CloseRecipeFile();
    session_.ForgetCurrentRecord();
}

void FileCommands::showOption()
{
    if (!optionWindow_)
        optionWindow_ = new OptionWindow(shared_, window_->windowIcon());
    optionWindow_->setWindowState(optionWindow_->windowState() & ~Qt::WindowMinimized);
    optionWindow_->show();
    optionWindow_->raise();
    optionWindow_->activateWindow();
}

void FileCommands::exit()
{
    window_->close();
}

// The edit items send their chord to the focused box. The keys go to the box itself,
// not through the menu's shortcuts, so an item run by its own chord acts once.
void FileCommands::undo()
{
    platform::sendKeys(QStringLiteral("^Z"), window_);
}

void FileCommands::cut()
{
    platform::sendKeys(QStringLiteral("^X"), window_);
}

void FileCommands::copy()
{
    platform::sendKeys(QStringLiteral("^C"), window_);
}

void FileCommands::paste()
{
    platform::sendKeys(QStringLiteral("^V"), window_);
}

void FileCommands::showHelp()
{
    // F1 opens the help at its contents page, wherever it is pressed.
    platform::sendKeys(QStringLiteral("{F1}"), window_);
}

void FileCommands::showAbout()
{
    AboutBox about(window_->windowIcon(), window_);
    about.Display();
}
