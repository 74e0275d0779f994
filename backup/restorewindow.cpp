#include "restorewindow.h"

#include "backup_api.h"
#include "backup_messages.h"
#include "commondialog.h"
#include "componentbinding.h"
#include "filesearch.h"
#include "formcontrols.h"
#include "icons.h"
#include "messagebox.h"
#include "taborder.h"
#include "twips.h"

using namespace formcontrols;

RestoreWindow::RestoreWindow(QWidget* parent) : QWidget(parent), commonDialog_(new platform::CommonDialog(this))
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Undo File"));
    setAccessibleName(QStringLiteral("復元"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Restore));
    const QRect placed = platform::twipsRect(1560, 1524, 5808, 2724, this);
    resize(placed.size());
    move(placed.topLeft());
    createControls();
    setTabOrders();
    text1_->setFocus();
}

RestoreWindow::~RestoreWindow() = default;

void RestoreWindow::createControls()
{
    QLabel* label1 = label(this, "Label1", QStringLiteral("もとになるファイルのパス"), 120, 120, 2772, 252);
    text1_ = textBox(this, "Text1", 120, 480, 4212, 372);
    command1_ = button(this, "Command1", QStringLiteral("参照"), 4560, 480, 972, 372);
    QLabel* label2 = label(this, "Label2", QStringLiteral("復元するファイルのファイル名"), 120, 1080, 2892, 252);
    text2_ = textBox(this, "Text2", 120, 1440, 4212, 372);
    command2_ = button(this, "Command2", QStringLiteral("設定"), 4560, 1440, 972, 372);
    command3_ = button(this, "Command3", QStringLiteral("復元"), 1320, 2160, 1092, 372);
    command4_ = button(this, "Command4", QStringLiteral("キャンセル"), 2880, 2160, 1212, 372);

    // Each box is read by the label above it, and each choose button says which box it fills.
    label1->setBuddy(text1_);
    label2->setBuddy(text2_);
    command1_->setAccessibleDescription(label1->text());
    command2_->setAccessibleDescription(label2->text());

    connect(command1_, &QPushButton::clicked, this, &RestoreWindow::chooseSource);
    connect(command2_, &QPushButton::clicked, this, &RestoreWindow::chooseTarget);
    connect(command3_, &QPushButton::clicked, this, &RestoreWindow::restore);
    connect(command4_, &QPushButton::clicked, this, &RestoreWindow::cancel);
}

void RestoreWindow::setTabOrders()
{
    platform::setTabChain({text1_, text2_, command1_, command2_, command3_, command4_});
}

// A cancelled dialog keeps its last name, which the box then receives all the same.
void RestoreWindow::chooseSource()
{
    formcontrols::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラバックアップ(*.zlb)|*.zlb"), false, text1_);
}

void RestoreWindow::chooseTarget()
{
    formcontrols::chooseInto(commonDialog_, this, QStringLiteral("ゼルモラデータファイル(*.zlr)|*.zlr"), true, text2_);
}

void RestoreWindow::restore()
{
    const QString source = text1_->text();
    const QString target = text2_->text();
    if (source.isEmpty()) {
        if (target.isEmpty())
            platform::messageBox(backupmsg::NothingChosen, platform::Exclamation, backupmsg::Title, this);
        else
            platform::messageBox(backupmsg::NoRestoreName, platform::Exclamation, backupmsg::RestoreTitle, this);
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
        failure = componentbinding::run(copy_, backupapi::RestoreFrom, source, backupapi::RestoreTo, target,
                                        backupapi::RestoreBackup);
    if (!failure.isEmpty()) {
        // The window stays, with both paths, so the user can correct them.
        platform::messageBox(failure, platform::Exclamation, backupmsg::Title, this);
        return;
    }
    close();
}

void RestoreWindow::cancel()
{
    close();
}
