#pragma once

#include <Qt>

namespace platform
{

// A sizable window of its own (shown in the task bar) with minimise and close boxes but no
// maximise box: the editor's dialogs, the record list and the Option window.
inline constexpr Qt::WindowFlags kSizableNoMaximize = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                      Qt::WindowCloseButtonHint;

// A dialog with a close box only: the about box.
inline constexpr Qt::WindowFlags kCloseBoxOnly =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace platform
