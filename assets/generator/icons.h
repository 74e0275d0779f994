#pragma once

#include <QByteArray>
#include <span>
#include <vector>

// The window icons: each drawn at 32 and 16 pixels, written as PNG files and one ICO file, drawn
// again for larger screens and launchers, and written as a scalable SVG drawing.
namespace assetgen
{

class IconPainter;

using IconFn = void (*)(IconPainter&);

struct IconSpec {
    const char* name;
    IconFn draw;
};

// Every icon, by the file name it is written under.
std::span<const IconSpec> icons();

// The picture as 16-colour indices; -1 where transparent.
std::vector<int> iconIndices(IconFn draw, int size);
QByteArray iconPng(const std::vector<int>& idx, int size);
// The picture as a scalable drawing on a 32-unit canvas.
QByteArray iconSvg(IconFn draw);
// A classic icon file: for each size a 4-bit picture with its 16-colour table and a
// 1-bit transparency mask.
QByteArray iconIco(const std::vector<std::vector<int>>& pictures, const std::vector<int>& sizes);

} // namespace assetgen
