// The データ menu and Jump: new data, delete, jump and the record list.
#include "mainwindow.h"

#include "messagebox.h"
#include "messages.h"

#include <QLabel>
#include <QLineEdit>

void MainWindow::newData()
{
    // A file that holds no recipes has no current recipe but does show "0/0".
    if (currentRecord_ == 0 && lblPage_->text().isEmpty()) {
        platform::messageBox(msg::NoFile, platform::Exclamation, msg::Title, this);
        return;
    }
    if (!StoreCurrent())
        return;
    if (store_.RecordCount() >= zelmora::MAX_RECORDS) {
        platform::messageBox(msg::Full, platform::Exclamation, msg::Title, this);
        return;
    }
    currentRecord_ = store_.RecordCount() + 1;
    ClearFields();
    RefreshLabels();
    text1_->setFocus();
}

void MainWindow::deleteRecipe() {}

void MainWindow::Janp() {}

void MainWindow::search() {}

void MainWindow::ShowSelectedRecord() {}
