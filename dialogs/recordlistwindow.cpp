#include "recordlistwindow.h"

#include "icons.h"
#include "screencentre.h"
#include "twips.h"
#include "windowstyle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>

RecordListWindow::RecordListWindow(QWidget* parent, std::function<void(int)> pick, std::function<void()> jump)
    : QWidget(parent, kSizableNoMaximize), pick_(std::move(pick)), jump_(std::move(jump))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("検索"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::RecordList));
    setAttribute(Qt::WA_DeleteOnClose);
    const QRect design = platform::twipsRect(1320, 1140, 7836, 5100, this);
    resize(design.size());
    move(design.topLeft());
    createControls();
    centreOnScreen();
}

void RecordListWindow::createControls()
{
    auto place = [this](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(platform::twipsRect(l, t, wd, h, this));
    };
    place(new QLabel(QStringLiteral("レコード番号"), this), "Label1", 120, 240, 1092, 252);
    place(new QLabel(QStringLiteral("料理名"), this), "Label2", 2160, 240, 2052, 252);
    // A plain string model: 32766 lines cost little more than their text.
    list1_ = new QListView(this);
    list1_->setModel(new QStringListModel(list1_));
    list1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);
    list1_->setUniformItemSizes(true);
    list1_->viewport()->installEventFilter(this);
    place(list1_, "List1", 120, 480, 5412, 4548);
    auto* command2 = new QPushButton(QStringLiteral("ジャンプ"), this);
    command2->setAutoDefault(false);
    place(command2, "Command2", 6000, 360, 1452, 372);
    auto* command1 = new QPushButton(QStringLiteral("閉じる"), this);
    command1->setAutoDefault(false);
    place(command1, "Command1", 6000, 1080, 1452, 372);

    setTabOrder(list1_, command1);
    setTabOrder(command1, command2);
    list1_->setFocus();

    connect(command2, &QPushButton::clicked, this, &RecordListWindow::jump);
    connect(command1, &QPushButton::clicked, this, &QWidget::close);
}

void RecordListWindow::centreOnScreen()
{
    ::centreOnScreen(this);
}

void RecordListWindow::addLines(const QStringList& lines)
{
    auto* model = static_cast<QStringListModel*>(list1_->model());
    const int rows = model->rowCount();
    model->setStringList(rows == 0 ? lines : model->stringList() + lines);
}

bool RecordListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click anywhere in the list picks the selected line, or none.
    if (watched == list1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        pickSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RecordListWindow::pickSelected()
{
    const QModelIndexList rows = list1_->selectionModel()->selectedRows();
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
