#include "backupwindow.h"

#include "backup_api.h"
#include "backup_messages.h"
#include "commondialog.h"
#include "componentbinding.h"
#include "filesearch.h"
#include "formcontrols.h"
#include "icons.h"
#include "messagebox.h"
#include "restorewindow.h"
#include "taborder.h"
#include "twips.h"

#include <QCoreApplication>

using namespace formcontrols;

BackupWindow::BackupWindow(QWidget* parent) : QWidget(parent), commonDialog_(new platform::CommonDialog(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Back Up"));
    setAccessibleName(QStringLiteral("バックアップ"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Backup));
    const QRect placed = platform::twipsRect(1992, 3060, 5808, 2724, this);
    resize(placed.size());
    move(placed.topLeft());
    createControls();
    setTabOrders();
    text1_->setFocus();
}

BackupWindow::~BackupWindow()
{
    delete restore_;
}

void BackupWindow::createControls()
{
    QLabel* label1 = label(this, "Label1", QStringLiteral("もとになるファイルのパス"), 120, 120, 2652, 252);
    text1_ = textBox(this, "Text1", 240, 360, 4452, 372);
    command1_ = button(this, "Command1", QStringLiteral("参照"), 4800, 360, 972, 372);
    QLabel* label2 =
        label(this, "Label2", QStringLiteral("作成するバックアップファイルのファイル名、パス"), 120, 840, 4452, 252);
    text2_ = textBox(this, "Text2", 240, 1080, 4452, 372);
    command2_ = button(this, "Command2", QStringLiteral("設定"), 4800, 1080, 972, 372);
    command3_ = button(this, "Command3", QStringLiteral("作成"), 360, 2040, 1332, 492);
    command4_ = button(this, "Command4", QStringLiteral("復元"), 2160, 2040, 1212, 492);
    command5_ = button(this, "Command5", QStringLiteral("終了"), 3840, 2040, 1092, 492);

    // Each box is read by the label above it, and each choose button says which box it fills.
    label1->setBuddy(text1_);
    label2->setBuddy(text2_);
    command1_->setAccessibleDescription(label1->text());
    command2_->setAccessibleDescription(label2->text());

    connect(command1_, &QPushButton::clicked, this, &BackupWindow::chooseSource);
    connect(command2_, &QPushButton::clicked, this, &BackupWindow::chooseTarget);
    connect(command3_, &QPushButton::clicked, this, &BackupWindow::makeBackup);
    connect(command4_, &QPushButton::clicked, this, &BackupWindow::showRestore);
    connect(command5_, &QPushButton::clicked, this, &BackupWindow::quit);
}

void BackupWindow::setTabOrders()
{
    platform::setTabChain({text1_, command1_, text2_, command2_, command3_, command4_, command5_});
}

// A cancelled dialog keeps its last name, which the box then receives all the same.
void BackupWindow::chooseSource()
{
    formcontrols::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラデータファイル(*.zlr)|*.zlr"), false, text1_);
}

void BackupWindow::chooseTarget()
{
    formcontrols::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラバックアップ(*.zlb)|*.zlb"), true, text2_);
}

void BackupWindow::makeBackup()
{
    const QString source = text1_->text();
    const QString target = text2_->text();
    if (source.isEmpty()) {
        platform::messageBox(target.isEmpty() ? backupmsg::NoNames : backupmsg::NoBackupName, platform::Exclamation,
                             backupmsg::Title, this);
        return;
    }
    if (!platform::fileExists(source)) {
        platform::messageBox(backupmsg::NotFound, platform::Exclamation, backupmsg::Title, this);
        return;
    }
    QString failure;
    if (!copy_)
        copy_ = componentbinding::create(this, &failure);
    if (copy_)
        failure = componentbinding::run(copy_, backupapi::BackupFrom, source, backupapi::BackupTo, target,
                                        backupapi::MakeBackup);
    if (!failure.isEmpty())
        platform::messageBox(failure, platform::Exclamation, backupmsg::Title, this);
}

void BackupWindow::showRestore()
{
    // A window of its own (no parent): it stays when this window is closed.
    if (!restore_)
        restore_ = new RestoreWindow;
    restore_->setWindowState(restore_->windowState() & ~Qt::WindowMinimized);
    restore_->show();
    restore_->raise();
    restore_->activateWindow();
}

void BackupWindow::quit()
{
    delete restore_;
    QCoreApplication::exit(0);
}
