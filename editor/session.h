#pragma once

#include "editor/recipestore.h"
#include "store/recipe_record.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
namespace platform
{
class CommonDialog;
}

// What the session needs of the screen that shows the current recipe (the main window).
class RecipeScreen
{
public:
    // Shows rec's texts and kind, each box from its start.
    virtual void showRecipe(const zelmora::RecipeRecord& rec) = 0;
    // The texts and kind as the screen shows them, in the stored form; no dates.
    virtual zelmora::RecipeRecord recipeOnScreen() const = 0;
    // The dish name box's text as it stands.
    virtual QString dishNameText() const = 0;
    virtual void showLabels(int current, int count, double createdOn, double updatedOn) = 0;
    virtual void focusDishName() = 0;

protected:
    ~RecipeScreen() = default;
};

// The editor's session: the open file, the current recipe (its number, its dates, whether
// it was edited) and the binding of that recipe to the screen. The commands work through
// it; the main window shows it and reports each edit.
class EditorSession
{
public:
    // window parents the messages; screen shows the current recipe; dialog is the main
    // window's shared file dialog; showPath writes the opened path into the status bar.
    EditorSession(QWidget* window, RecipeScreen& screen, platform::CommonDialog* dialog,
                  std::function<void(const QString&)> showPath);

    QWidget* window() const { return window_; }
    RecipeStore& store() { return store_; }

    // Shows recipe num, clamped into 1..RecordCount (0 with an empty file).
    void GetRecord(int num);
    // Shows a blank recipe dated now, not edited.
    void ClearFields();
    void RefreshLabels();
    // Writes the recipe on screen if it was edited. False when the write failed or the user
    // chose to go back and edit characters the file cannot hold.
    bool StoreCurrent();
    // Stores the recipe on screen, then shows the one delta places on, wrapping round.
    void MoveBy(int delta);
    // 登録・変更: stores the recipe on screen and shows it as MoveBy(0) does, an edited one
    // as it was written.
    void StoreAndShow();
    // A blank recipe after the file's last one, with the cursor in the dish name.
    void ShowNewRecipe();
    // The recipe stays on screen but belongs to no recipe of a file: nothing stores it.
    void ForgetCurrentRecord() { currentRecord_ = 0; }

    int CurrentRecord() const { return currentRecord_; }
    bool Modified() const { return modified_; }
    // The screen reports an edit.
    void markModified() { modified_ = true; }
    QString DishName() const { return screen_.dishNameText(); }
    void FocusDishName() { screen_.focusDishName(); }

    // The recipe as the screen shows it, with its dates.
    zelmora::RecipeRecord recordFromScreen() const;

    // With no current recipe, shows message and returns true.
    bool refuseWithoutRecipe(const QString& message);
    // Refuses a command that would work through a closed file.
    bool refuseWithoutFile();
    // A full file takes no new recipe: says so and returns true.
    bool refuseAtLimit();

    // The one guard for leaving, asked once per run: whether to save; then stores the
    // recipe and writes the count, or closes the file without it. Every way out passes here.
    // False when the user chose to go back and edit the recipe instead: the program stays.
    bool maybeSave();

    // The record number picked in the record list.
    std::optional<qint32> SelectedRecord;

private:
    void show(const zelmora::RecipeRecord& rec);
    // num wrapped round into 1..RecordCount, as paging does.
    int wrapped(int num) const;
    // Writes the edited recipe, dated now; on success gives it as the file now holds it.
    bool writeCurrent(zelmora::RecipeRecord* written);
    // Converts rec's texts into the form the file holds; asks before characters that have
    // none are stored as "?". False (declined_ set) when the user goes back to edit.
    bool makeStorable(zelmora::RecipeRecord& rec);

    QWidget* window_;
    RecipeScreen& screen_;
    RecipeStore store_;
    int currentRecord_ = 0;
    bool modified_ = false;
    bool exitAsked_ = false;
    bool declined_ = false;
    double createdOn_ = 0;
    double updatedOn_ = 0;
};
