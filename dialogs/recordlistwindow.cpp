#include "dialogs/recordlistwindow.h"

#include "assets/icons.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/taborder.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"
#include "store/text_fields.h"

#include <QAccessible>
#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>

namespace
{

// The list of lines. As its window becomes active, Qt tells a reader of the list's focus after
// that of its current line, so the reader speaks the bare list ("List with 4 items"); the current
// line is told once more after the list, to be spoken last.
class RecordLines : public QListView
{
public:
    using QListView::QListView;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QListView::focusInEvent(event);
        QMetaObject::invokeMethod(
            this, [this] { announceCurrent(); }, Qt::QueuedConnection);
    }

private:
    void announceCurrent()
    {
        const QModelIndex current = currentIndex();
        if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
            return;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
};

} // namespace

RecordListWindow::RecordListWindow(QWidget* parent, std::function<void(int)> pick, std::function<void()> jump)
    : QWidget(parent, platform::kSizableNoMaximize), pick_(std::move(pick)), jump_(std::move(jump))
{
    // Named Form2, as the delete dialog is captioned; the two are not related.
    setObjectName(QString::fromLatin1(objname::RecordList));
    setWindowTitle(QStringLiteral("検索"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::RecordList));
    setAttribute(Qt::WA_DeleteOnClose);
    const QRect placed = platform::twipsRect(1320, 1140, 7836, 5100, this);
    resize(placed.size());
    move(placed.topLeft());
    createControls();
    platform::centreOnScreen(this);
}

void RecordListWindow::createControls()
{
    const Qt::Alignment plain = Qt::AlignLeft | Qt::AlignVCenter;
    platform::label(this, objname::recordList::NumberHeading, QStringLiteral("レコード番号"), 120, 240, 1092, 252,
                    plain);
    const QString name = zelmora::textField(&zelmora::RecipeRecord::DishName).captionText();
    platform::label(this, objname::recordList::NameHeading, name, 2160, 240, 2052, 252, plain);
    // A plain string model: 32766 lines cost little more than their text.
    lines_ = new RecordLines(this);
    lines_->setModel(new QStringListModel(lines_));
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    lines_->setUniformItemSizes(true);
    lines_->viewport()->installEventFilter(this);
    platform::place(lines_, objname::recordList::Lines, 120, 480, 5412, 4548);
    // Read by the two headings above it; Enter picks the line like a double-click.
    lines_->setAccessibleName(QStringLiteral("レコード番号 ") + name);
    connect(lines_, &QListView::activated, this, &RecordListWindow::pickSelected);
    auto* command2 =
        platform::button(this, objname::recordList::JumpButton, QStringLiteral("ジャンプ"), 6000, 360, 1452, 372);
    auto* command1 =
        platform::button(this, objname::recordList::CloseButton, QStringLiteral("閉じる"), 6000, 1080, 1452, 372);

    platform::setTabChain({lines_, command1, command2});
    lines_->setFocus();

    connect(command2, &QPushButton::clicked, this, &RecordListWindow::jump);
    connect(command1, &QPushButton::clicked, this, &QWidget::close);
}

void RecordListWindow::addLines(const QStringList& lines)
{
    auto* model = static_cast<QStringListModel*>(lines_->model());
    const int rows = model->rowCount();
    model->setStringList(rows == 0 ? lines : model->stringList() + lines);
    // The first line is current (not selected) from the start, as focus would make it.
    if (!lines_->currentIndex().isValid() && model->rowCount() > 0)
        lines_->selectionModel()->setCurrentIndex(model->index(0), QItemSelectionModel::NoUpdate);
}

bool RecordListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click anywhere in the list picks the selected line, or none.
    if (watched == lines_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        pickSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RecordListWindow::pickSelected()
{
    const QModelIndexList rows = lines_->selectionModel()->selectedRows();
    const int position = rows.isEmpty() ? -1 : rows.first().row();
    QPointer<RecordListWindow> self(this);
    pick_(position + 1);
    if (self)
        close();
}

void RecordListWindow::jump()
{
    // The list goes whether or not the user jumped.
    QPointer<RecordListWindow> self(this);
    jump_();
    if (self)
        close();
}
