#include "assets/generator/icon_painter.h"
#include "assets/generator/icons.h"

namespace assetgen
{

namespace
{

// The editor: a recipe book with a tomato on its cover.
void editorIcon(IconPainter& ip)
{
    ip.rect(7, 3, 21, 27, White, Black); // pages
    ip.rect(4, 2, 21, 27, Navy, Black);  // cover
    ip.rect(4, 2, 3, 27, Blue);          // spine
    ip.vline(4, 2, 27, Black);
    ip.hline(4, 2, 21, Black);
    ip.hline(4, 28, 21, Black);
    ip.rect(9, 5, 13, 5, White, Black); // label
    if (!ip.small())
        ip.hline(11, 7, 9, Grey);
    ip.ellipse(9, 13, 14, 13, Red, Maroon); // tomato
    ip.ellipse(11, 15, 4, 3, White);
    ip.polygon({{16, 11}, {13, 15}, {16, 14}, {19, 15}}, Lime, Green);
    ip.vline(16, 10, 3, Green);
}

// A desktop computer: the system unit under a screen of the given shape.
void computerIcon(IconPainter& ip, bool wideScreen)
{
    ip.rect(2, 22, 28, 8, Silver, Black); // system unit
    ip.hline(3, 23, 26, White);
    ip.rect(18, 25, 8, 2, Grey); // drive slot
    ip.rect(5, 25, 2, 2, Lime);  // power lamp
    if (wideScreen) {
        ip.rect(12, 18, 8, 4, Grey, Black);   // stand
        ip.rect(1, 2, 30, 17, Silver, Black); // case
        ip.rect(3, 4, 26, 13, Navy, Black);   // screen
        ip.rect(4, 5, 24, 11, Blue);
        ip.hline(6, 7, 12, Aqua);
        if (!ip.small())
            ip.hline(6, 10, 16, Aqua);
        ip.hline(6, 13, 9, Aqua);
    } else {
        ip.rect(13, 19, 6, 3, Grey, Black);
        ip.rect(8, 0, 16, 20, Silver, Black);
        ip.rect(10, 2, 12, 16, Teal, Black);
        ip.rect(11, 3, 10, 14, Aqua);
        for (int y = 5; y <= 14; y += ip.small() ? 4 : 3)
            ip.hline(12, y, y % 2 ? 7 : 8, Navy);
    }
}

// The delete confirmation: a plain grey box, seen from above one corner.
void deleteIcon(IconPainter& ip)
{
    ip.polygon({{3, 10}, {11, 4}, {29, 4}, {21, 10}}, Silver, Black); // lid top
    ip.polygon({{21, 10}, {29, 4}, {29, 22}, {21, 29}}, Grey, Black); // side
    ip.rect(3, 10, 19, 20, Silver, Black);                            // front
    ip.rect(4, 11, 17, 1, White);
    ip.rect(9, 17, 7, 3, Grey, Black); // handle slot
}

// The jump dialog: a folder with a hand pointing into it.
void jumpIcon(IconPainter& ip)
{
    ip.polygon({{2, 8}, {4, 5}, {12, 5}, {14, 8}}, Olive, Black); // tab
    ip.rect(2, 8, 26, 19, Yellow, Black);                         // folder
    ip.hline(3, 9, 24, White);
    ip.polygon({{2, 27}, {5, 13}, {31, 13}, {28, 27}}, Yellow, Black); // front flap
    // The hand, pointing left at the folder: index finger out, the other fingers curled.
    ip.rect(9, 17, 13, 4, White, Black);   // index finger
    ip.rect(17, 20, 11, 10, White, Black); // curled fingers
    if (!ip.small()) {
        ip.hline(18, 23, 6, Black);
        ip.hline(18, 26, 6, Black);
        ip.rect(21, 14, 6, 5, White, Black); // thumb
    }
    ip.rect(27, 18, 5, 13, Blue, Black); // cuff
}

// The record list: a yellow note sheet with blue lines and a folded corner.
void listIcon(IconPainter& ip)
{
    ip.polygon({{5, 2}, {22, 2}, {28, 8}, {28, 30}, {5, 30}}, Yellow, Black);
    ip.polygon({{22, 2}, {22, 8}, {28, 8}}, Olive, Black);
    // Ruled every other pixel in both sizes, so the lines stay apart when small.
    const int step = ip.small() ? 4 : 3;
    for (int y = 11; y <= 27; y += step)
        ip.hline(8, y, y == 11 ? 12 : 17, Blue);
    ip.vline(7, 3, 26, Red);
}
void backupIcon(IconPainter& ip)
{
    computerIcon(ip, true);
}
void restoreIcon(IconPainter& ip)
{
    computerIcon(ip, false);
}

const IconSpec Icons[] = {
    {"zelmora", editorIcon}, {"backup", backupIcon}, {"restore", restoreIcon},
    {"delete", deleteIcon},  {"jump", jumpIcon},     {"recordlist", listIcon},
};

} // namespace

std::span<const IconSpec> icons()
{
    return Icons;
}

} // namespace assetgen
