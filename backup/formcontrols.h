#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

// Builds the controls of the tool's two windows, placed in twips.
namespace formcontrols
{

void place(QWidget* w, const char* name, int left, int top, int width, int height);
QLabel* label(QWidget* form, const char* name, const QString& text, int left, int top, int width, int height);
// A one-line box without a length limit.
QLineEdit* textBox(QWidget* form, const char* name, int left, int top, int width, int height);
// A button that Enter does not press.
QPushButton* button(QWidget* form, const char* name, const QString& text, int left, int top, int width, int height);

} // namespace formcontrols
