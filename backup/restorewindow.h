#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
namespace platform
{
class CommonDialog;
}

// The restore window "Undo File": names a backup file and a recipe file and has the backup
// component restore the one into the other. It is destroyed when it closes, taking its
// paths and its dialog's remembered name with it.
class RestoreWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RestoreWindow(QWidget* parent = nullptr);
    ~RestoreWindow() override;

    // This window's backup component; empty until a restore first needs it.
    QObject* Copy() const { return copy_; }
    platform::CommonDialog* CommonDialog1() const { return commonDialog_; }

public Q_SLOTS:
    void chooseSource();
    void chooseTarget();
    void restore();
    void cancel();

private:
    void createControls();
    void setTabOrders();

    platform::CommonDialog* commonDialog_;
    QObject* copy_ = nullptr;

    QLineEdit* sourceBox_ = nullptr;
    QLineEdit* targetBox_ = nullptr;
    QPushButton* sourceButton_ = nullptr;
    QPushButton* targetButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
