#pragma once

// The main window on a temporary folder, with message boxes and file dialogs answered by
// script, and the few steps the window tests take again and again.
#include "editor/mainwindow.h"
#include "platform/objectnames.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace testsupport
{

class EditorFixture : public TemporaryFolder
{
protected:
    // From a test's init() and cleanup().
    void setUpEditor()
    {
        makeFolder();
        messages_ = std::make_unique<MessageRecorder>();
        dialogs_ = std::make_unique<FileDialogScript>();
        window_ = std::make_unique<MainWindow>();
        window_->show();
    }
    void tearDownEditor()
    {
        window_.reset();
        dialogs_.reset();
        messages_.reset();
        removeFolder();
    }

    template <typename T> T* child(const char* name) const
    {
        T* w = window_->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    QString page() const { return child<QLabel>(objname::editor::Page)->text(); }
    QString name() const { return child<QLineEdit>(objname::editor::DishName)->text(); }
    // Open (F5) with path chosen in the dialog.
    void open(const QString& path)
    {
        dialogs_->replies << path;
        trigger(objname::editor::Open);
    }
    QString fixture(int count, const char* file = "recipes.zlr")
    {
        return writeRecipeFile(path(QString::fromLatin1(file)), count);
    }

    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<FileDialogScript> dialogs_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace testsupport
