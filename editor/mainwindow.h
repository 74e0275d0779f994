#pragma once

#include "editor/session.h"
#include "store/recipe_record.h"

#include <QLocale>
#include <QMainWindow>

class FileCommands;
class FullTextCommand;
class ImportCommand;
class PhoneViewCommand;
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

// The editor's main window: lays out the controls and menus and shows the session's recipe,
// reporting each edit to it. The menu items and buttons run the commands of FileCommands,
// RecordCommands, PrintCommands, ImportCommand, PhoneViewCommand and FullTextCommand, which work
// through the session.
class MainWindow : public QMainWindow, private RecipeScreen
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    EditorSession& session() { return session_; }
    platform::CommonDialog* CommonDialog1() const { return commonDialog_; }
    FileCommands& files() { return *files_; }
    RecordCommands& records() { return *records_; }

    // The texts the clock shows for a moment in a locale: the short date, and the
    // time form's text up to its second colon ("9:05" for 9:05:30).
    // The locale dates and the clock are written in: the user's, unless none is chosen (the C
    // locale, as under LANG=C.UTF-8); the program's own language, Japanese, then writes them.
    static QLocale displayLocale(const QLocale& system);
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

    // RecipeScreen
    void showRecipe(const zelmora::RecipeRecord& rec) override;
    zelmora::RecipeRecord recipeOnScreen() const override;
    QString dishNameText() const override;
    void showLabels(int current, int count, double createdOn, double updatedOn) override;
    void focusDishName() override;

    platform::CommonDialog* commonDialog_;
    EditorSession session_;
    FileCommands* files_ = nullptr;
    RecordCommands* records_ = nullptr;
    PrintCommands* printing_ = nullptr;
    ImportCommand* importing_ = nullptr;
    PhoneViewCommand* phoneView_ = nullptr;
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

    // The kind index to store: the list's choice, or -1 once text was typed into the box.
    int kindIndex_ = 0;
    // True while the kind box matches typed text against its entries: no choice then.
    bool typedKindEnding_ = false;
};
