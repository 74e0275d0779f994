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

} // namespace platform
