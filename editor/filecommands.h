#pragma once

#include <QObject>
#include <QPointer>

class EditorSession;
class OptionWindow;
class RecipeStore;
namespace platform
{
class CommonDialog;
}

// The ファイル, 編集 and ヘルプ menus' commands. They work on the session's recipe and store.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    // shared is the main window's file dialog, which the Option window uses too.
    FileCommands(EditorSession& session, platform::CommonDialog* shared);
    ~FileCommands() override;

public Q_SLOTS:
    void newFile();
    void open();
    // Opens path as Open opens a chosen file and shows recipe 1 (a file named on the command line).
    void openNamed(const QString& path);
    void save();
    void saveAs();
    void closeFile();
    void showOption();
    // Closes the main window, which asks the session's maybeSave.
    void exit();
    void undo();
    void cut();
    void copy();
    void paste();
    void showHelp();
    void showAbout();

private:
    EditorSession& session_;
    RecipeStore& store_;
    QWidget* window_;
    platform::CommonDialog* shared_;
    QPointer<OptionWindow> optionWindow_;
};
