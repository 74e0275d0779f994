#pragma once

#include <QDialog>

// The about box: the product name over a stepped rule, the version and an OK button.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    // icon is the program's icon; parent is the window the box blocks while it is shown.
    explicit AboutBox(const QIcon& icon, QWidget* parent = nullptr);

    // Shows the box modally and returns once it has been closed.
    void Display();

    // Maps the fonts the box names to installed ones where they are missing: the nearest
    // Japanese gothic for "ＭＳ Ｐゴシック", a rounded sans for "Comic Sans MS".
    static void substituteFonts();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls(const QIcon& icon);
};
