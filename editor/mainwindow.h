#pragma once

#include "recipe_record.h"
#include "recipestore.h"

#include <QMainWindow>
#include <QPointer>

class Form4;
class FullTextWindow;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTimer;
class RecordListWindow;
namespace platform
{
class CommonDialog;
}

// The editor's main window: one recipe of the open file on screen, bound to its record.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows recipe num, clamped into 1..RecordCount (0 with an empty file).
    void GetRecord(int num);
    // The Jump command, also run by the record list's jump button.
    void Janp();
    // Shows the recipe picked in the record list (the store's SelectedRecord).
    void ShowSelectedRecord();

    void ClearFields();
    void RefreshLabels();
    // Writes the recipe on screen if it was edited. False when the write failed.
    bool StoreCurrent();
    void MoveBy(int delta);

    int CurrentRecord() const { return currentRecord_; }
    bool Modified() const { return modified_; }
    RecipeStore& store() { return store_; }
    platform::CommonDialog* CommonDialog1() const { return commonDialog_; }

    // The texts the clock shows for a moment in a locale: the short date, and the
    // time form's text up to its second colon ("9:05" for 9:05:30).
    static QString clockDateText(const QDateTime& now, const QLocale& locale);
    static QString clockTimeText(const QDateTime& now, const QLocale& locale);

public Q_SLOTS:
    void tick();

    // Record commands.
    void openFile();
    // Opens path as the Open command opens a chosen file and shows recipe 1.
    void openFileNamed(const QString& path);
    void previous();
    void next();
    void storeAndRefresh();
    void newData();
    void deleteRecipe();
    void search();
    void fullTextSearch();

    // File, edit and help commands.
    void newFile();
    void save();
    void saveAs();
    void closeFile();
    void showOption();
    // Appends the recipes of a saved web page or JSON-LD file and shows the first.
    void importRecipes();
    void exitProgram();
    void undo();
    void cut();
    void copy();
    void paste();
    void showHelp();
    void showAbout();

    // Print commands: the recipe on screen, stored first if edited.
    void printRecipe();
    void previewRecipe();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void createStatusBar();
    void trackChanges();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {});
    void addSeparator(QMenu* menu, const char* name);
    bool refuseWithoutRecipe(const QString& message);
    // A full file takes no new recipe: says so and returns true.
    bool refuseAtLimit();
    // Asks whether to save and stores, commits or closes the file accordingly.
    void ExitQuestion();
    // Closes the program's other windows and ends the event loop.
    void endProgram();

    zelmora::RecipeRecord recordFromScreen() const;
    void showRecord(const zelmora::RecipeRecord& rec);
    void markModified() { modified_ = true; }
    // Refuses a command that would work through a closed file.
    bool refuseWithoutFile();
    // The recipe to print: stores an edit first; false (with the message shown) when there is none.
    bool recipeToPrint(zelmora::RecipeRecord* rec);
    // Prints rec with printer's settings; a failure is reported.
    void printOn(QPrinter* printer, const zelmora::RecipeRecord& rec);

    platform::CommonDialog* commonDialog_;
    RecipeStore store_;

    QLineEdit* text1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QPlainTextEdit* text2_ = nullptr;
    QPlainTextEdit* text3_ = nullptr;
    QPlainTextEdit* text4_ = nullptr;
    QPlainTextEdit* text5_ = nullptr;
    QPlainTextEdit* text6_ = nullptr;
    QLabel* lblPage_ = nullptr;
    QLabel* lblCreated_ = nullptr;
    QLabel* lblModified_ = nullptr;
    QLabel* datePanel_ = nullptr;
    QLabel* timePanel_ = nullptr;
    QLabel* pathPanel_ = nullptr;
    QTimer* timer1_ = nullptr;

    int currentRecord_ = 0;
    bool modified_ = false;
    // The kind index to store: the list's choice, or -1 once text was typed into the box.
    int kindIndex_ = 0;
    // True while the kind box matches typed text against its entries: no choice then.
    bool typedKindEnding_ = false;
    double createdOn_ = 0;
    double updatedOn_ = 0;
    bool exitAsked_ = false;
    // The record list, while it is open.
    QPointer<RecordListWindow> recordList_;
    QPointer<Form4> form4_;
    QPointer<FullTextWindow> fullText_;
};
