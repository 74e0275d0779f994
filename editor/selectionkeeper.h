#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// A one-line box drops its selection when the menu bar takes the keyboard (Alt, F10), so an
// edit item chosen by keys would find nothing selected. This keeps the selection across that
// visit and gives it back when the box has the focus again, if its text is unchanged.
class SelectionKeeper : public QObject
{
    Q_OBJECT
public:
    // Keeps the selection of box, owned by it. focus is the widget that takes the focus for
    // it (an editable combo box for its text part), or box itself.
    explicit SelectionKeeper(QLineEdit* box, QWidget* focus = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    QWidget* focus_;
    bool kept_ = false;
    QString text_;
    int start_ = -1;
    int length_ = 0;
    int cursor_ = 0;
};
