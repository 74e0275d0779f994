#pragma once

#include "editor/recipestore.h"
#include "store/recipe_record.h"

#include <QMainWindow>

class FileCommands;
class FullTextCommand;
class ImportCommand;
class PrintCommands;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class RecordCommands;
namespace platform
{
class CommonDialog;
}

// The editor's main window: lays out the controls and menus, and binds the recipe on screen
// to its record in the open file. The menu items and buttons run the commands of
// FileCommands, RecordCommands, PrintCommands, ImportCommand and FullTextCommand, which work
// through the
// functions below.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows recipe num, clamped into 1..RecordCount (0 with an empty file).
    void GetRecord(int num);
    void ClearFields();
    void RefreshLabels();
    // Writes the recipe on screen if it was edited. False when the write failed.
    bool StoreCurrent();
    // Stores the recipe on screen, then shows the one delta places on, wrapping round.
    void MoveBy(int delta);
    // A blank recipe after the file's last one, with the cursor in the dish name.
    void ShowNewRecipe();
    // The recipe stays on screen but belongs to no recipe of a file: nothing stores it.
    void ForgetCurrentRecord() { currentRecord_ = 0; }

    int CurrentRecord() const { return currentRecord_; }
    bool Modified() const { return modified_; }
    QString DishName() const;
    void FocusDishName();
    RecipeStore& store() { return store_; }
    platform::CommonDialog* CommonDialog1() const { return commonDialog_; }
    FileCommands& files() { return *files_; }
    RecordCommands& records() { return *records_; }

    // The recipe as the screen shows it, with its dates.
    zelmora::RecipeRecord recordFromScreen() const;

    // With no current recipe, shows message and returns true.
    bool refuseWithoutRecipe(const QString& message);
    // A full file takes no new recipe: says so and returns true.
    bool refuseAtLimit();

    // The texts the clock shows for a moment in a locale: the short date, and the
    // time form's text up to its second colon ("9:05" for 9:05:30).
    static QString clockDateText(const QDateTime& now, const QLocale& locale);
    static QString clockTimeText(const QDateTime& now, const QLocale& locale);

public Q_SLOTS:
    void tick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void createStatusBar();
    void trackChanges();
    // Closes the program's other windows and ends the event loop.
    void endProgram();

    void showRecord(const zelmora::RecipeRecord& rec);
    void markModified() { modified_ = true; }

    platform::CommonDialog* commonDialog_;
    RecipeStore store_;
    FileCommands* files_ = nullptr;
    RecordCommands* records_ = nullptr;
    PrintCommands* printing_ = nullptr;
    ImportCommand* importing_ = nullptr;
    FullTextCommand* fullText_ = nullptr;

    QLineEdit* dishName_ = nullptr;
    QComboBox* dishKind_ = nullptr;
    QPlainTextEdit* note1_ = nullptr;
    QPlainTextEdit* note2_ = nullptr;
    QPlainTextEdit* ingredients_ = nullptr;
    QPlainTextEdit* method_ = nullptr;
    QPlainTextEdit* nutrients_ = nullptr;
    QLabel* page_ = nullptr;
    QLabel* created_ = nullptr;
    QLabel* updated_ = nullptr;
    QLabel* datePanel_ = nullptr;
    QLabel* timePanel_ = nullptr;
    QLabel* pathPanel_ = nullptr;
    QTimer* clock_ = nullptr;

    int currentRecord_ = 0;
    bool modified_ = false;
    // The kind index to store: the list's choice, or -1 once text was typed into the box.
    int kindIndex_ = 0;
    // True while the kind box matches typed text against its entries: no choice then.
    bool typedKindEnding_ = false;
    double createdOn_ = 0;
    double updatedOn_ = 0;
};
