/*
 * Turns an icon's drawing function into files. iconIndices rasterises the drawing at one pixel
 * size and reduces it to a row-major grid of Vga indices, top row first, with -1 for transparency.
 * iconPng and iconIco encode such grids, and iconSvg replays the same drawing calls as SVG text.
 * iconIco takes one grid for each entry of sizes, in the same order.
 */
#include "assets/generator/common.h"
#include "assets/generator/icon_painter.h"
#include "assets/generator/icons.h"

#include <QBuffer>
#include <QList>

namespace assetgen
{

std::vector<int> iconIndices(IconFn draw, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        IconPainter ip(img, size);
        draw(ip);
    }
    std::vector<int> idx(size * size, -1);
    const std::vector<QRgb> vga(Vga.begin(), Vga.end());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb c = img.pixel(x, y);
            // Antialiased edges count as drawn from alpha 128 up; fainter pixels stay -1.
            if (qAlpha(c) >= 128)
                idx[y * size + x] = nearestIndex(c, vga);
        }
    return idx;
}

QByteArray iconPng(const std::vector<int>& idx, int size)
{
    QImage img(size, size, QImage::Format_Indexed8);
    QList<QRgb> table(Vga.begin(), Vga.end());
    // Index 16, one past the Vga colours, is fully transparent and stands in for every -1 in idx.
    table << qRgba(0, 0, 0, 0);
    img.setColorTable(table);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int i = idx[y * size + x];
            img.setPixel(x, y, i < 0 ? 16 : i);
        }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QByteArray iconSvg(IconFn draw)
{
    QString elements;
    {
        IconPainter ip(&elements);
        draw(ip);
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                          "viewBox=\"0 0 32 32\">\n%1</svg>\n")
        .arg(elements)
        .toUtf8();
}

// A classic icon file: for each size a 4-bit picture with its 16-colour table and a
// 1-bit transparency mask.
QByteArray iconIco(const std::vector<std::vector<int>>& pictures, const std::vector<int>& sizes)
{
    const int count = int(sizes.size());
    QByteArray out(6 + 16 * count, '\0');
    put16(out, 2, 1);
    put16(out, 4, count);
    for (int n = 0; n < count; ++n) {
        const int size = sizes[n];
        const std::vector<int>& idx = pictures[n];
        // Rows are padded to whole 32-bit words. At size 32 the 4-bit rows take 16 bytes and the
        // mask rows 4; at size 16 they take 8 and 4.
        const int xorStride = ((size * 4 + 31) / 32) * 4;
        const int andStride = ((size + 31) / 32) * 4;
        QByteArray img(40 + 16 * 4 + (xorStride + andStride) * size, '\0');
        put32(img, 0, 40);
        put32(img, 4, size);
        // The height is doubled because the stored bitmap holds the colour rows followed by the
        // mask rows.
        put32(img, 8, size * 2);
        put16(img, 12, 1);
        put16(img, 14, 4);
        put32(img, 20, (xorStride + andStride) * size);
        for (int i = 0; i < 16; ++i) {
            img[40 + i * 4] = char(qBlue(Vga[i]));
            img[40 + i * 4 + 1] = char(qGreen(Vga[i]));
            img[40 + i * 4 + 2] = char(qRed(Vga[i]));
        }
        const int xorAt = 40 + 64, andAt = xorAt + xorStride * size;
        for (int y = 0; y < size; ++y) {
            // Rows are stored bottom-up; an even x fills the high nibble and an odd x the low one.
            const int row = size - 1 - y;
            for (int x = 0; x < size; ++x) {
                const int i = idx[y * size + x];
                const int v = i < 0 ? 0 : i;
                char& byte = img[xorAt + row * xorStride + x / 2];
                byte = char(byte | (x % 2 == 0 ? v << 4 : v));
                // A transparent pixel keeps colour 0 and sets its mask bit, with the leftmost
                // pixel in the top bit.
                if (i < 0) {
                    char& m = img[andAt + row * andStride + x / 8];
                    m = char(m | (0x80 >> (x % 8)));
                }
            }
        }
        const int entry = 6 + 16 * n;
        out[entry] = char(size);
        out[entry + 1] = char(size);
        out[entry + 2] = 16;
        put16(out, entry + 4, 1);
        put16(out, entry + 6, 4);
        put32(out, entry + 8, img.size());
        // The offset is the file's length so far: the directory is allocated up front, and each
        // image is appended straight after the previous one.
        put32(out, entry + 12, out.size());
        out += img;
    }
    return out;
}

} // namespace assetgen
