#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace platform
{
class CommonDialog;
}

// Builds the controls of the tool's two windows, placed in twips.
namespace formcontrols
{

void place(QWidget* w, const char* name, int left, int top, int width, int height);
QLabel* label(QWidget* form, const char* name, const QString& text, int left, int top, int width, int height);
// A one-line box without a length limit.
QLineEdit* textBox(QWidget* form, const char* name, int left, int top, int width, int height);
// A button that Enter does not press.
QPushButton* button(QWidget* form, const char* name, const QString& text, int left, int top, int width, int height);

// Shows dialog with one file type and puts the name it reports into box: after a cancel
// that is the name it reported last, since a cancel leaves the dialog's name unchanged.
void chooseInto(platform::CommonDialog* dialog, QWidget* parent, const QString& filter, bool save, QLineEdit* box);

} // namespace formcontrols
