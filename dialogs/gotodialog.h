#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// Asks for the record number to jump to. Driven only through GetNumber.
class GoToDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally over mainWindow. number receives the value the entered text
    // begins with, or nothing for an empty box, "キャンセル" or the close box.
    static void GetNumber(std::optional<double>& number, QWidget* mainWindow);

    // The number text begins with: blanks skipped, full-width forms read as their ASCII
    // counterparts, 0 when it begins with no number, ±infinity beyond the double range.
    static double numberFromText(const QString& text);

    // The typed-character filter: control characters, digits and double-byte characters pass.
    static bool passesFilter(QChar c);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit GoToDialog(QWidget* parent);

    QLineEdit* numberBox_ = nullptr;
};
