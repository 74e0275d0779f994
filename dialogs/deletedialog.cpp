#include "deletedialog.h"

#include "icons.h"
#include "placeovermain.h"
#include "twips.h"
#include "windowstyle.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextOption>

namespace
{

// A label whose text wraps anywhere, so a long name without blanks still wraps inside the box.
class WrappingLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(contentsRect()), text(), option);
    }
};

} // namespace

DeleteDialog::DeleteDialog(QWidget* parent) : QDialog(parent, kSizableNoMaximize)
{
    setObjectName(QStringLiteral("DeleteDialog"));
    setWindowTitle(QStringLiteral("Form2"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Delete));
    resize(platform::twipsRect(0, 0, 3540, 3312, this).size());

    auto place = [this](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(platform::twipsRect(l, t, wd, h, this));
    };
    auto line = [&](const char* name, int top) {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        place(l, name, 120, top, 3360, 30);
    };
    auto button = [&](const char* name, const QString& text, int l) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        place(b, name, l, 2760, 1212, 492);
        return b;
    };

    auto* label1 = new QLabel(QStringLiteral("このレコードを削除してもいいですか？"), this);
    place(label1, "Label1", 120, 120, 3372, 252);
    line("Line1", 600);
    lblAddress_ = new WrappingLabel(this);
    lblAddress_->setTextFormat(Qt::PlainText);
    place(lblAddress_, "lblAddress", 120, 720, 3372, 1692);
    line("Line2", 2640);
    auto* command1 = button("Command1", QStringLiteral("削除"), 360);
    auto* command2 = button("Command2", QStringLiteral("キャンセル"), 1920);
    setTabOrder(command1, command2);
    command1->setFocus();

    connect(command1, &QPushButton::clicked, this, [this] {
        Answer = true;
        hide();
    });
    connect(command2, &QPushButton::clicked, this, [this] {
        Answer = false;
        hide();
    });
}

void DeleteDialog::keyPressEvent(QKeyEvent* event)
{
    // No button is the cancel button, so Esc presses none and the dialog stays open.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeleteDialog::DeleteOK(const QString& address, bool& confirmed, QWidget* mainWindow)
{
    confirmed = false;
    QPointer<DeleteDialog> dialog = new DeleteDialog(mainWindow);
    PlaceOverMain(dialog, mainWindow);
    dialog->Answer = false;
    dialog->lblAddress_->setText(address);
    dialog->exec();
    // The close box only hides the dialog, with Answer still false.
    if (!dialog)
        return;
    confirmed = dialog->Answer;
    delete dialog;
}
