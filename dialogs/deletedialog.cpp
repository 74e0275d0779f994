#include "dialogs/deletedialog.h"

#include "assets/icons.h"
#include "dialogs/placeovermain.h"
#include "platform/accessibility.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"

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

DeleteDialog::DeleteDialog(QWidget* parent) : QDialog(parent, platform::kSizableNoMaximize)
{
    setObjectName(QString::fromLatin1(objname::DeleteDialog));
    // The caption is the text "Form2"; the window named Form2 is the record list.
    setWindowTitle(QStringLiteral("Form2"));
    setAccessibleName(QStringLiteral("レコードの削除"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Delete));
    resize(platform::twipsRect(0, 0, 3540, 3312, this).size());

    platform::label(this, objname::deleteDialog::Question, QStringLiteral("このレコードを削除してもいいですか？"), 120,
                    120, 3372, 252, Qt::AlignLeft | Qt::AlignVCenter);
    platform::rule(this, objname::deleteDialog::UpperRule, Qt::Horizontal, 120, 600, 3360, 30);
    lblAddress_ = new WrappingLabel(this);
    lblAddress_->setTextFormat(Qt::PlainText);
    platform::place(lblAddress_, objname::deleteDialog::Address, 120, 720, 3372, 1692);
    platform::rule(this, objname::deleteDialog::LowerRule, Qt::Horizontal, 120, 2640, 3360, 30);
    auto* command1 =
        platform::button(this, objname::deleteDialog::DeleteButton, QStringLiteral("削除"), 360, 2760, 1212, 492);
    auto* command2 = platform::button(this, objname::deleteDialog::CancelButton, QStringLiteral("キャンセル"), 1920,
                                      2760, 1212, 492);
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
    // Read as the dialog opens: the question and the recipe it is about.
    platform::setDialogBody(dialog, QStringLiteral("このレコードを削除してもいいですか？ ") + address);
    dialog->exec();
    // The close box only hides the dialog, with Answer still false.
    if (!dialog)
        return;
    confirmed = dialog->Answer;
    delete dialog;
}
