#include "backup/restorewindow.h"

#include "assets/icons.h"
#include "backup/backup_messages.h"
#include "backup/component/backup_api.h"
#include "backup/windowsteps.h"
#include "platform/commondialog.h"
#include "platform/formkit.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "platform/taborder.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::button;
using platform::label;
using platform::textBox;

RestoreWindow::RestoreWindow(QWidget* parent) : QWidget(parent), commonDialog_(new platform::CommonDialog(this))
{
    setObjectName(QString::fromLatin1(objname::RestoreWindow));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Undo File"));
    setAccessibleName(QStringLiteral("復元"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Restore));
    const QRect placed = platform::twipsRect(1560, 1524, 5808, 2724, this);
    resize(placed.size());
    move(placed.topLeft());
    createControls();
    setTabOrders();
    sourceBox_->setFocus();
}

RestoreWindow::~RestoreWindow() = default;

void RestoreWindow::createControls()
{
    QLabel* label1 =
        label(this, objname::backupTool::SourceLabel, QStringLiteral("もとになるファイルのパス"), 120, 120, 2772, 252);
    sourceBox_ = textBox(this, objname::backupTool::Source, 120, 480, 4212, 372);
    sourceButton_ = button(this, objname::backupTool::SourceButton, QStringLiteral("参照"), 4560, 480, 972, 372);
    QLabel* label2 = label(this, objname::backupTool::TargetLabel, QStringLiteral("復元するファイルのファイル名"), 120,
                           1080, 2892, 252);
    targetBox_ = textBox(this, objname::backupTool::Target, 120, 1440, 4212, 372);
    targetButton_ = button(this, objname::backupTool::TargetButton, QStringLiteral("設定"), 4560, 1440, 972, 372);
    restoreButton_ = button(this, objname::restoreWindow::RestoreButton, QStringLiteral("復元"), 1320, 2160, 1092, 372);
    cancelButton_ =
        button(this, objname::restoreWindow::CancelButton, QStringLiteral("キャンセル"), 2880, 2160, 1212, 372);

    // Each box is read by the label above it, and each choose button says which box it fills.
    label1->setBuddy(sourceBox_);
    label2->setBuddy(targetBox_);
    sourceButton_->setAccessibleDescription(label1->text());
    targetButton_->setAccessibleDescription(label2->text());

    connect(sourceButton_, &QPushButton::clicked, this, &RestoreWindow::chooseSource);
    connect(targetButton_, &QPushButton::clicked, this, &RestoreWindow::chooseTarget);
    connect(restoreButton_, &QPushButton::clicked, this, &RestoreWindow::restore);
    connect(cancelButton_, &QPushButton::clicked, this, &RestoreWindow::cancel);
}

void RestoreWindow::setTabOrders()
{
    platform::setTabChain({sourceBox_, targetBox_, sourceButton_, targetButton_, restoreButton_, cancelButton_});
}

// A cancelled dialog keeps its last name, which the box then receives all the same.
void RestoreWindow::chooseSource()
{
    windowsteps::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラバックアップ(*.zlb)|*.zlb"), false,
                            sourceBox_);
}

void RestoreWindow::chooseTarget()
{
    windowsteps::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラデータファイル(*.zlr)|*.zlr"), true,
                            targetBox_);
}

void RestoreWindow::restore()
{
    const QString source = sourceBox_->text();
    const QString target = targetBox_->text();
    if (source.isEmpty()) {
        if (target.isEmpty())
            platform::messageBox(backupmsg::NothingChosen, platform::Exclamation, backupmsg::Title, this);
        else
            platform::messageBox(backupmsg::NoRestoreName, platform::Exclamation, backupmsg::RestoreTitle, this);
        return;
    }
    // After a failure the window stays, with both paths, so the user can correct them.
    if (windowsteps::runComponent(this, copy_, {backupapi::RestoreFrom, backupapi::RestoreTo, backupapi::RestoreBackup},
                                  source, target))
        close();
}

void RestoreWindow::cancel()
{
    close();
}
