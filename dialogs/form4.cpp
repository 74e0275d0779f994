/*
 * Shows a small top-level window asking whether to take a backup. "はい" opens the shared common
 * dialog, filtered to .exe files, and starts the chosen program, while "いいえ" closes the window.
 * The window deletes itself on close and sits at a fixed offset from the primary screen's top-left
 * corner. When there is no dialog, or the user cancels it, nothing happens and the window stays
 * open.
 */
#include "form4.h"

#include "commondialog.h"
#include "process.h"
#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

Form4::Form4(platform::CommonDialog* dialog, const QIcon& icon)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialog_(dialog)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Option"));
    setAccessibleName(QStringLiteral("オプション"));
    setWindowIcon(icon);
    setAttribute(Qt::WA_DeleteOnClose);
    // The full-width buttons give the client width: the window's 3312 less its borders.
    resize(platform::twipsToPixelsX(3252, this), platform::twipsToPixelsY(2280, this));
    createControls();
    placeOnScreen();
}

void Form4::createControls()
{
    // Names a control and sets its geometry from twips in one step.
    auto place = [this](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(platform::twipsRect(l, t, wd, h, this));
    };
    place(new QLabel(QStringLiteral("バックアップをとりますか？"), this), "Label1", 120, 120, 3132, 372);
    auto* yes = new QPushButton(QStringLiteral("はい"), this);
    auto* no = new QPushButton(QStringLiteral("いいえ"), this);
    // Neither button becomes a default, so only a click or the key on the focused button presses
    // it.
    for (QPushButton* b : {yes, no})
        b->setAutoDefault(false);
    place(yes, "Command1", 0, 600, 3252, 492);
    place(no, "Command2", 0, 1560, 3252, 492);
    setTabOrder(yes, no);
    connect(yes, &QPushButton::clicked, this, &Form4::startProgram);
    connect(no, &QPushButton::clicked, this, &QWidget::close);
    yes->setFocus();
}

void Form4::placeOnScreen()
{
    // The offset is measured from the primary screen's corner, not from any parent window.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    move(origin + QPoint(platform::twipsToPixelsX(2844, this), platform::twipsToPixelsY(1404, this)));
}

void Form4::startProgram()
{
    // Every failure is silent and the window stays open: no dialog (the main window is
    // gone), a cancel (starts nothing), or a file that cannot be run.
    if (!dialog_)
        return;
    // Filters are written as "description|pattern"; index 0 picks the only one.
    dialog_->setFilter(QStringLiteral("実行可能ファイル(*.exe)|*.exe"));
    dialog_->setFilterIndex(0);
    if (!dialog_->showOpen(this))
        return;
    platform::startProgram(dialog_->fileName());
}
