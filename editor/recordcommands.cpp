#include "editor/recordcommands.h"

#include "dialogs/deletedialog.h"
#include "dialogs/gotodialog.h"
#include "dialogs/recordlistwindow.h"
#include "editor/messages.h"
#include "editor/session.h"
#include "platform/messagebox.h"

#include <QStringBuilder>
#include <QWidget>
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

RecordCommands::RecordCommands(EditorSession& session)
    : QObject(session.window()), session_(session), store_(session.store())
{
}

void RecordCommands::previous()
{
    if (session_.refuseWithoutRecipe(msg::NoFileShort))
        return;
    session_.MoveBy(-1);
    session_.FocusDishName();
}

void RecordCommands::next()
{
    if (session_.refuseWithoutRecipe(msg::NoFile))
        return;
    session_.MoveBy(+1);
    session_.FocusDishName();
}

void RecordCommands::storeAndRefresh()
{
    if (session_.refuseWithoutRecipe(msg::NoFile))
        return;
    session_.StoreAndShow();
}

void RecordCommands::newData()
{
    // Works on an open file that holds no recipes ("0/0"); a closed file, or none opened yet,
    // could never take the new recipe.
    if (session_.refuseWithoutFile())
        return;
    // With no recipe current, only the blank screen of an empty file ("0/0") is a recipe to
    // keep; anything else on screen belongs to no recipe of this file and must not land on
    // recipe 1.
    if ((session_.CurrentRecord() != 0 || store_.RecordCount() == 0) && !session_.StoreCurrent())
        return;
    if (session_.refuseAtLimit())
        return;
    session_.ShowNewRecipe();
}

void RecordCommands::deleteRecipe()
{
    if (session_.refuseWithoutRecipe(msg::NoFile))
        return;
    const int current = session_.CurrentRecord();
    if (current > store_.RecordCount()) {
        // A new recipe not stored yet is simply dropped.
        session_.GetRecord(current);
        return;
    }
    bool confirmed = false;
    DeleteDialog::DeleteOK(session_.DishName(), confirmed, session_.window());
    if (!confirmed)
        return;
    // A failed delete removed nothing: the recipe and its edits stay on screen. A file closed
    // against further writes takes nothing more from this screen.
    if (store_.DeleteRecord(session_.CurrentRecord()))
        session_.GetRecord(session_.CurrentRecord());
    else if (!store_.isOpen())
        session_.ForgetCurrentRecord();
}

void RecordCommands::Janp()
{
    if (session_.refuseWithoutFile())
        return;
    std::optional<double> number;
    GoToDialog::GetNumber(number, session_.window());
    if (!number)
        return;
    session_.GetRecord(recordNumberFrom(*number));
}

void RecordCommands::search()
{
    // No recipes (also before any file was opened): the short message without an icon. A
    // closed file whose count is kept is refused as well, since it can no longer be read.
    const int count = store_.RecordCount();
    if (count == 0) {
        platform::messageBox(msg::NoFileShort, platform::OkOnly, msg::Title, session_.window());
        return;
    }
    if (session_.refuseWithoutFile())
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
            session_.window(),
            [this](int picked) {
                session_.SelectedRecord = picked;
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
    if (session_.refuseWithoutFile())
        return;
    session_.GetRecord(recordNumberFrom(session_.SelectedRecord.value_or(0)));
}
