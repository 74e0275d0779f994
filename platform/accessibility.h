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

// Gives the windows built straight on QWidget (the record list, the full-text and Option windows,
// the backup tool's windows) the role of a window, which a reader announces by its title when it
// becomes active; Qt gives such a widget the role of a filler. Once, after QApplication is made.
void installWindowRole();

} // namespace platform
