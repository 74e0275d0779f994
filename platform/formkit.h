#pragma once

#include <QString>
#include <Qt>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The few controls every window is built from, each named and placed in twips of its
// parent's client area.
namespace platform
{

// Gives w its object name and its place (left, top, width, height in twips).
void place(QWidget* w, const char* name, int left, int top, int width, int height);

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
// A one-line box without a length limit.
QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int height);
// A box of several lines that does not wrap, with both scroll bars always shown; Tab moves on.
QPlainTextEdit* multiLineBox(QWidget* parent, const char* name, int left, int top, int width, int height);
// A button that Enter does not press.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);
// A sunken line: horizontal or vertical.
QFrame* rule(QWidget* parent, const char* name, Qt::Orientation orientation, int left, int top, int width, int height);

// Moves window so that its outer frame is centred on the screen of its parent (its own
// screen without one); the last half pixel is rounded down. A window manager frames a window
// only once it is shown, so the window is centred again, once, as soon as that frame is known.
void centreOnScreen(QWidget* window);

} // namespace platform
