#pragma once

#include <QObject>
#include <QPointer>

class FullTextWindow;
class EditorSession;
class RecipeStore;

// The データ menu's full-text search: the search window and what a pick in it does.
class FullTextCommand : public QObject
{
    Q_OBJECT
public:
    explicit FullTextCommand(EditorSession& session);

public Q_SLOTS:
    // Shows the search window (made on first use) with the cursor in its query.
    void open();

private:
    EditorSession& session_;
    RecipeStore& store_;
    // The search window, while it is open.
    QPointer<FullTextWindow> searchWindow_;
};
