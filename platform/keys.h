#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform
{

// Sends a keystroke string to the control that has the focus when the keys are delivered,
// which is after the current command has returned. "^C" is Ctrl+C, "+" Shift, "%" Alt,
// "~" Enter, "{F1}" F1 (also {ENTER}, {TAB}, {ESC}, {DEL}, {BS}, {HOME}, {END}, arrows as
// {LEFT}…, {F1}…{F12}, and {^} {+} {%} {~} {{} {}} for the characters themselves).
// The keys go straight to the widget, never through the menu shortcuts, so a command
// that sends its own chord cannot run itself a second time.
// fallback receives the keys when no widget has the focus then. Returns false (and sends
// nothing) when the string cannot be read.
bool sendKeys(const QString& keys, QWidget* fallback = nullptr);

// Test hook: while set, sendKeys() hands the string to it instead of sending it.
using SendKeysHook = std::function<void(const QString& keys)>;
void setSendKeysHook(SendKeysHook hook);

} // namespace platform
