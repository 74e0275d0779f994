#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zelmora
{

// The windows' own pictures (32 × 32 and 16 × 16, 16 colours), compiled into the programs.
enum class IconId {
    Editor,     // the editor's main window and the windows that carry the program's icon
    Backup,     // the backup window and the backup program: a desktop computer with a wide screen
    Restore,    // the restore window: a desktop computer with an upright screen
    Delete,     // the delete confirmation: a grey box
    Jump,       // the jump dialog: a folder with a pointing hand
    RecordList, // the record list: a yellow note sheet with blue lines
};

// Both sizes, for setWindowIcon().
QIcon windowIcon(IconId id);
// One size (32 or 16) as drawn, for an image box.
QPixmap iconPixmap(IconId id, int size = 32);
// The resource path of title-animation frame k (1..9), a 400 × 225 8-bit bitmap.
QString titleFramePath(int k);

} // namespace zelmora
