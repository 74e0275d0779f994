#pragma once

#include <QObject>

class EditorSession;
class RecipeStore;
namespace platform
{
class CommonDialog;
}

// レシピの取り込み: recipes from a saved web page or a JSON-LD file, appended to the open file.
class ImportCommand : public QObject
{
    Q_OBJECT
public:
    explicit ImportCommand(EditorSession& session);

public Q_SLOTS:
    // Appends the recipes of a saved web page or JSON-LD file and shows the first.
    void importRecipes();

private:
    EditorSession& session_;
    RecipeStore& store_;
    // A dialog of its own, so the Open command's remembered name stays the recipe file.
    platform::CommonDialog* dialog_ = nullptr;
};
