#include "backup/backupwindow.h"

#include "assets/icons.h"
#include "backup/backup_messages.h"
#include "backup/component/backup_api.h"
#include "backup/restorewindow.h"
#include "backup/windowsteps.h"
#include "platform/commondialog.h"
#include "platform/formkit.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "platform/taborder.h"
#include "platform/twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::button;
using platform::label;
using platform::textBox;

BackupWindow::BackupWindow(QWidget* parent) : QWidget(parent), commonDialog_(new platform::CommonDialog(this))
{
    setObjectName(QString::fromLatin1(objname::BackupWindow));
    setWindowTitle(QStringLiteral("Back Up"));
    setAccessibleName(QStringLiteral("バックアップ"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Backup));
    const QRect placed = platform::twipsRect(1992, 3060, 5808, 2724, this);
    resize(placed.size());
    move(placed.topLeft());
    createControls();
    setTabOrders();
    sourceBox_->setFocus();
}

BackupWindow::~BackupWindow()
{
    delete restore_;
}

void BackupWindow::createControls()
{
    QLabel* label1 =
        label(this, objname::backupTool::SourceLabel, QStringLiteral("もとになるファイルのパス"), 120, 120, 2652, 252);
    sourceBox_ = textBox(this, objname::backupTool::Source, 240, 360, 4452, 372);
    sourceButton_ = button(this, objname::backupTool::SourceButton, QStringLiteral("参照"), 4800, 360, 972, 372);
    QLabel* label2 = label(this, objname::backupTool::TargetLabel,
                           QStringLiteral("作成するバックアップファイルのファイル名、パス"), 120, 840, 4452, 252);
    targetBox_ = textBox(this, objname::backupTool::Target, 240, 1080, 4452, 372);
    targetButton_ = button(this, objname::backupTool::TargetButton, QStringLiteral("設定"), 4800, 1080, 972, 372);
    makeButton_ = button(this, objname::backupWindow::MakeButton, QStringLiteral("作成"), 360, 2040, 1332, 492);
    restoreButton_ = button(this, objname::backupWindow::RestoreButton, QStringLiteral("復元"), 2160, 2040, 1212, 492);
    quitButton_ = button(this, objname::backupWindow::QuitButton, QStringLiteral("終了"), 3840, 2040, 1092, 492);

    // Each box is read by the label above it, and each choose button says which box it fills.
    label1->setBuddy(sourceBox_);
    label2->setBuddy(targetBox_);
    sourceButton_->setAccessibleDescription(label1->text());
    targetButton_->setAccessibleDescription(label2->text());

    connect(sourceButton_, &QPushButton::clicked, this, &BackupWindow::chooseSource);
    connect(targetButton_, &QPushButton::clicked, this, &BackupWindow::chooseTarget);
    connect(makeButton_, &QPushButton::clicked, this, &BackupWindow::makeBackup);
    connect(restoreButton_, &QPushButton::clicked, this, &BackupWindow::showRestore);
    connect(quitButton_, &QPushButton::clicked, this, &BackupWindow::quit);
}

void BackupWindow::setTabOrders()
{
    platform::setTabChain(
        {sourceBox_, sourceButton_, targetBox_, targetButton_, makeButton_, restoreButton_, quitButton_});
}

// A cancelled dialog keeps its last name, which the box then receives all the same.
void BackupWindow::chooseSource()
{
    windowsteps::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラデータファイル(*.zlr)|*.zlr"), false,
                            sourceBox_);
}

void BackupWindow::chooseTarget()
{
    windowsteps::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラバックアップ(*.zlb)|*.zlb"), true, targetBox_);
}

void BackupWindow::makeBackup()
{
    const QString source = sourceBox_->text();
    const QString target = targetBox_->text();
    if (source.isEmpty()) {
        platform::messageBox(target.isEmpty() ? backupmsg::NoNames : backupmsg::NoBackupName, platform::Exclamation,
                             backupmsg::Title, this);
        return;
    }
    windowsteps::runComponent(this, copy_, {backupapi::BackupFrom, backupapi::BackupTo, backupapi::MakeBackup}, source,
                              target);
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
