#pragma once

#include <QDialog>

class QLabel;

// The question whether the recipe on screen may be deleted. Driven only through DeleteOK.
class DeleteDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the question with address (the dish name) modally over mainWindow and answers
    // through confirmed: true only when "削除" was pressed.
    static void DeleteOK(const QString& address, bool& confirmed, QWidget* mainWindow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit DeleteDialog(QWidget* parent);

    // True when "削除" was pressed during this showing.
    bool Answer = false;
    QLabel* lblAddress_ = nullptr;
};
