#pragma once

#include <Qt>

// A sizable window of its own (shown in the task bar) with minimise and close boxes but no
// maximise box, as the editor's dialogs and the record list are.
inline constexpr Qt::WindowFlags kSizableNoMaximize = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                      Qt::WindowCloseButtonHint;
