#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace platform
{

// Screen readers name a control by its accessible name, else by the label whose buddy it is
// (QLabel::setBuddy). These helpers cover the controls that have no such label beside them.

// Shows text in a value label and names it with its caption, so it reads as "レコード番号 3/12".
void setCaptionedText(QLabel* value, const QString& caption, const QString& text);

// Gives a label that changes by itself (a clock) a fixed name: a label without a name of its
// own announces each new text, a named one changes silently; the text stays readable as the
// label's description.
void setQuietName(QLabel* label, const QString& name);
// Shows text in a label named with setQuietName.
void setQuietText(QLabel* label, const QString& text);

// Gives a window its body (the question or text it shows) as its description, which a reader
// speaks with the window's name when it opens. A window built straight on QWidget is read as a
// dialog as well: a reader speaks a dialog's description, not a plain window's.
void setDialogBody(QWidget* window, const QString& body);

// Installs the accessible interfaces Qt lacks or gets wrong, once, after QApplication is made:
// the windows built straight on QWidget (the record list, the full-text and Option windows, the
// backup tool's windows) get the role of a window, which a reader announces by its title when it
// becomes active (Qt gives such a widget the role of a filler); the divider lines
// (platform::rule) the role of a separator; the one-line boxes a text interface that reads their
// whole text.
void installAccessibleInterfaces();

} // namespace platform
