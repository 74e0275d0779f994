#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class EditorSession;
class PhoneViewWindow;
class QAction;
class RecipeStore;
namespace phoneview
{
class RecipeServer;
}

// スマートフォンで見る: serves the open recipe file read-only to phones and tablets on the
// local network while its window is open. Closing the window or the file, or opening
// another, stops the server; nothing listens otherwise. The server runs on threads of its
// own; this command only starts and stops it.
class PhoneViewCommand : public QObject
{
    Q_OBJECT
public:
    explicit PhoneViewCommand(EditorSession& session);
    ~PhoneViewCommand() override;

    // The menu item, enabled while a recipe file is open.
    void setAction(QAction* action);
    // Stops serving and closes the window.
    void stop();
    PhoneViewWindow* window() const;

public Q_SLOTS:
    // Starts serving the open file and shows the address; brings an open window forward.
    void open();

private:
    void fileChanged();

    EditorSession& session_;
    RecipeStore& store_;
    std::unique_ptr<phoneview::RecipeServer> server_;
    QString servedPath_;
    QPointer<PhoneViewWindow> window_;
    QPointer<QAction> action_;
};
