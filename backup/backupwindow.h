#pragma once

#include "backup/restorewindow.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
namespace platform
{
class CommonDialog;
}

// The backup window "Back Up": names a recipe file and a backup file and has the backup
// component copy the one into the other. Opens the restore window.
class BackupWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* parent = nullptr);
    ~BackupWindow() override;

    // This window's backup component; empty until a backup first needs it.
    QObject* Copy() const { return copy_; }
    platform::CommonDialog* CommonDialog1() const { return commonDialog_; }
    // The open restore window, if any.
    RestoreWindow* restoreWindow() const { return restore_; }

public Q_SLOTS:
    void chooseSource();
    void chooseTarget();
    void makeBackup();
    void showRestore();
    void quit();

private:
    void createControls();
    void setTabOrders();

    platform::CommonDialog* commonDialog_;
    QObject* copy_ = nullptr;
    QPointer<RestoreWindow> restore_;

    QLineEdit* sourceBox_ = nullptr;
    QLineEdit* targetBox_ = nullptr;
    QPushButton* sourceButton_ = nullptr;
    QPushButton* targetButton_ = nullptr;
    QPushButton* makeButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;
};
