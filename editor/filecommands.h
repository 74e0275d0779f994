#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class OptionWindow;
class RecipeStore;

// The ファイル, 編集 and ヘルプ menus' commands, and the question asked before the editor ends.
// They work on the main window's recipe and store.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    explicit FileCommands(MainWindow& window);
    ~FileCommands() override;

    // The one guard for leaving, asked once per run: whether to save; then stores the
    // recipe and writes the count, or closes the file without it. Every way out passes here.
    void maybeSave();

public Q_SLOTS:
    void newFile();
    void open();
    // Opens path as Open opens a chosen file and shows recipe 1 (a file named on the command line).
    void openNamed(const QString& path);
    void save();
    void saveAs();
    void closeFile();
    void showOption();
    // Closes the main window, which asks maybeSave.
    void exit();
    void undo();
    void cut();
    void copy();
    void paste();
    void showHelp();
    void showAbout();

private:
    MainWindow& window_;
    RecipeStore& store_;
    bool exitAsked_ = false;
    QPointer<OptionWindow> optionWindow_;
};
