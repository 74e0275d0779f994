// The データ menu and Jump: new data, delete, jump and the record list.
#include "mainwindow.h"

#include "deletedialog.h"
#include "gotodialog.h"
#include "messagebox.h"
#include "messages.h"
#include "recordlistwindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringBuilder>
#include <cmath>
#include <limits>

namespace
{

// A jump or pick as a 16-bit recipe number: nearest whole number (half to even), and values
// beyond the range held at its ends, so they still count as beyond the last or below the first.
int recordNumberFrom(double value)
{
    constexpr double low = std::numeric_limits<qint16>::min();
    constexpr double high = std::numeric_limits<qint16>::max();
    if (std::isnan(value))
        return 0;
    const double whole = std::nearbyint(value);
    return int(whole < low ? low : whole > high ? high : whole);
}

// The wait cursor over all of the program's windows while it lives.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (active_)
            QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

} // namespace

bool MainWindow::refuseWithoutFile()
{
    if (store_.isOpen())
        return false;
    platform::messageBox(msg::NoFile, platform::Exclamation, msg::Title, this);
    return true;
}

void MainWindow::newData()
{
    // Works on an open file that holds no recipes ("0/0"); a closed file, or none opened yet,
    // could never take the new recipe.
    if (refuseWithoutFile())
        return;
    // With no recipe current, only the blank screen of an empty file ("0/0") is a recipe to
    // keep; anything else on screen belongs to no recipe of this file and must not land on
    // recipe 1.
    if ((currentRecord_ != 0 || store_.RecordCount() == 0) && !StoreCurrent())
        return;
    if (refuseAtLimit())
        return;
    currentRecord_ = store_.RecordCount() + 1;
    ClearFields();
    RefreshLabels();
    text1_->setFocus();
}

void MainWindow::deleteRecipe()
{
    if (refuseWithoutRecipe(msg::NoFile))
        return;
    if (currentRecord_ > store_.RecordCount()) {
        // A new recipe not stored yet is simply dropped.
        modified_ = false;
        GetRecord(currentRecord_);
        return;
    }
    bool confirmed = false;
    DeleteDialog::DeleteOK(text1_->text(), confirmed, this);
    if (!confirmed)
        return;

    WaitCursor wait;
    if (!store_.file().deleteRecord(currentRecord_)) {
        wait.release();
        if (store_.isOpen()) {
            // Nothing was removed: keep the recipe and its edits on screen.
            platform::messageBox(msg::WriteFailed, platform::Exclamation, msg::Title, this);
        } else {
            // The file was closed against further writes: the screen can no longer be stored.
            platform::messageBox(msg::Closed, platform::Exclamation, msg::Title, this);
            currentRecord_ = 0;
        }
        return;
    }
    GetRecord(currentRecord_);
}

void MainWindow::Janp()
{
    if (refuseWithoutFile())
        return;
    std::optional<double> number;
    GoToDialog::GetNumber(number, this);
    if (!number)
        return;
    GetRecord(recordNumberFrom(*number));
}

void MainWindow::search()
{
    // No recipes (also before any file was opened): the short message without an icon. A
    // closed file whose count is kept is refused as well, since it can no longer be read.
    const int count = store_.RecordCount();
    if (count == 0) {
        platform::messageBox(msg::NoFileShort, platform::OkOnly, msg::Title, this);
        return;
    }
    if (refuseWithoutFile())
        return;
    // Only the name field of each slot is read; the list takes all lines in one batch.
    QStringList lines;
    lines.reserve(count);
    const bool ok = store_.file().forEachDishName(
        1, count, [&lines](int n, const QString& name) { lines << (QString::number(n) % QLatin1Char(':') % name); });
    if (!ok)
        platform::messageBox(msg::ReadFailed, platform::OkOnly, msg::Title, this);
    if (lines.isEmpty())
        return;

    if (!recordList_) {
        recordList_ = new RecordListWindow(
            this,
            [this](int picked) {
                store_.SelectedRecord = picked;
                ShowSelectedRecord();
            },
            [this] { Janp(); });
    }
    recordList_->addLines(lines);
    recordList_->show();
    recordList_->raise();
    recordList_->activateWindow();
}

void MainWindow::ShowSelectedRecord()
{
    if (refuseWithoutFile())
        return;
    GetRecord(recordNumberFrom(store_.SelectedRecord.value_or(0)));
}
