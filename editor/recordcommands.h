#pragma once

#include <QObject>
#include <QPointer>

class EditorSession;
class RecipeStore;
class RecordListWindow;

// The データ menu's commands, paging, storing, and Jump, which the record list also runs.
// They work on the session's recipe and store.
class RecordCommands : public QObject
{
    Q_OBJECT
public:
    explicit RecordCommands(EditorSession& session);

public Q_SLOTS:
    void previous();
    void next();
    void storeAndRefresh();
    void newData();
    void deleteRecipe();
    // The Jump command, also run by the record list's jump button.
    void Janp();
    void search();
    // Shows the recipe picked in the record list (the session's SelectedRecord).
    void ShowSelectedRecord();

private:
    EditorSession& session_;
    RecipeStore& store_;
    // The record list, while it is open.
    QPointer<RecordListWindow> recordList_;
};
