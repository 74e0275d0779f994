/*
 * Asks whether to take a backup in a top-level window that frees itself when closed. The
 * constructor sizes the window, builds the question and two full-width buttons, then moves it to a
 * fixed spot on the primary screen. "はい" calls startProgram, which fills the shared file dialog
 * with an executable filter, lets the user pick a file and starts it. "いいえ" only closes the
 * window. The file dialog is held through a QPointer, so it reads as null once that dialog has
 * been destroyed.
 */
#include "dialogs/optionwindow.h"

#include "platform/accessibility.h"
#include "platform/commondialog.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/process.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

OptionWindow::OptionWindow(platform::CommonDialog* dialog, const QIcon& icon)
    : QWidget(nullptr, platform::kSizableNoMaximize), dialog_(dialog)
{
    setObjectName(QString::fromLatin1(objname::OptionWindow));
    setWindowTitle(QStringLiteral("Option"));
    setAccessibleName(QStringLiteral("オプション"));
    setWindowIcon(icon);
    // Closing by "いいえ" or the close box deletes the window, so any pointer kept to it elsewhere
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The full-width buttons give the client width: the window's 3312 less its borders.
    resize(platform::twipsToPixelsX(3252, this), platform::twipsToPixelsY(2280, this));
    createControls();
    // Placing runs after sizing, and the offset is measured from the screen's corner rather than
    // from any other window.
    placeOnScreen();
}

void OptionWindow::createControls()
{
    const QString question = QStringLiteral("バックアップをとりますか？");
    platform::label(this, objname::optionWindow::Question, question, 120, 120, 3132, 372,
                    Qt::AlignLeft | Qt::AlignVCenter);
    platform::setDialogBody(this, question);
    auto* yes = platform::button(this, objname::optionWindow::YesButton, QStringLiteral("はい"), 0, 600, 3252, 492);
    auto* no = platform::button(this, objname::optionWindow::NoButton, QStringLiteral("いいえ"), 0, 1560, 3252, 492);
    setTabOrder(yes, no);
    connect(yes, &QPushButton::clicked, this, &OptionWindow::startProgram);
    connect(no, &QPushButton::clicked, this, &QWidget::close);
    yes->setFocus();
}

void OptionWindow::placeOnScreen()
{
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    move(origin + QPoint(platform::twipsToPixelsX(2844, this), platform::twipsToPixelsY(1404, this)));
}

void OptionWindow::startProgram()
{
    // Every failure is silent and the window stays open: no dialog (the main window is
    // gone), a cancel (starts nothing), or a file that cannot be run.
    if (!dialog_)
        return;
    // The filter is written as a description and a pattern joined by a bar; it and the index are
    // set again on every press, since the dialog is shared with the main window.
    dialog_->setFilter(QStringLiteral("実行可能ファイル(*.exe)|*.exe"));
    dialog_->setFilterIndex(0);
    if (!dialog_->showOpen(this))
        return;
    platform::startProgram(dialog_->fileName());
}
