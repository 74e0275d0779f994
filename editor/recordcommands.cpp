#include "editor/recordcommands.h"

#include "dialogs/deletedialog.h"
#include "dialogs/gotodialog.h"
#include "dialogs/recordlistwindow.h"
#include "editor/mainwindow.h"
#include "editor/messages.h"
#include "platform/messagebox.h"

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

} // namespace

RecordCommands::RecordCommands(MainWindow& window) : QObject(&window), window_(window), store_(window.store()) {}

bool RecordCommands::refuseWithoutFile()
{
    if (store_.isOpen())
        return false;
    platform::messageBox(msg::NoFile, platform::Exclamation, msg::Title, &window_);
    return true;
}

void RecordCommands::previous()
{
    if (window_.refuseWithoutRecipe(msg::NoFileShort))
        return;
    window_.MoveBy(-1);
    window_.FocusDishName();
}

void RecordCommands::next()
{
    if (window_.refuseWithoutRecipe(msg::NoFile))
        return;
    window_.MoveBy(+1);
    window_.FocusDishName();
}

void RecordCommands::storeAndRefresh()
{
    if (window_.refuseWithoutRecipe(msg::NoFile))
        return;
    window_.MoveBy(0);
    window_.RefreshLabels();
}

void RecordCommands::newData()
{
    // Works on an open file that holds no recipes ("0/0"); a closed file, or none opened yet,
    // could never take the new recipe.
    if (refuseWithoutFile())
        return;
    // With no recipe current, only the blank screen of an empty file ("0/0") is a recipe to
    // keep; anything else on screen belongs to no recipe of this file and must not land on
    // recipe 1.
    if ((window_.CurrentRecord() != 0 || store_.RecordCount() == 0) && !window_.StoreCurrent())
        return;
    if (window_.refuseAtLimit())
        return;
    window_.ShowNewRecipe();
}

void RecordCommands::deleteRecipe()
{
    if (window_.refuseWithoutRecipe(msg::NoFile))
        return;
    const int current = window_.CurrentRecord();
    if (current > store_.RecordCount()) {
        // A new recipe not stored yet is simply dropped.
        window_.GetRecord(current);
        return;
    }
    bool confirmed = false;
    DeleteDialog::DeleteOK(window_.DishName(), confirmed, &window_);
    if (!confirmed)
        return;
    // A failed delete removed nothing: the recipe and its edits stay on screen. A file closed
    // against further writes takes nothing more from this screen.
    if (store_.DeleteRecord(window_.CurrentRecord()))
        window_.GetRecord(window_.CurrentRecord());
    else if (!store_.isOpen())
        window_.ForgetCurrentRecord();
}

void RecordCommands::Janp()
{
    if (refuseWithoutFile())
        return;
    std::optional<double> number;
    GoToDialog::GetNumber(number, &window_);
    if (!number)
        return;
    window_.GetRecord(recordNumberFrom(*number));
}

void RecordCommands::search()
{
    // No recipes (also before any file was opened): the short message without an icon. A
    // closed file whose count is kept is refused as well, since it can no longer be read.
    const int count = store_.RecordCount();
    if (count == 0) {
        platform::messageBox(msg::NoFileShort, platform::OkOnly, msg::Title, &window_);
        return;
    }
    if (refuseWithoutFile())
        return;
    // Only the name field of each slot is read; the list takes all lines in one batch.
    QStringList lines;
    lines.reserve(count);
    store_.ReadDishNames(
        [&lines](int n, const QString& name) { lines << (QString::number(n) % QLatin1Char(':') % name); });
    if (lines.isEmpty())
        return;

    if (!recordList_) {
        recordList_ = new RecordListWindow(
            &window_,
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

void RecordCommands::ShowSelectedRecord()
{
    if (refuseWithoutFile())
        return;
    window_.GetRecord(recordNumberFrom(store_.SelectedRecord.value_or(0)));
}
