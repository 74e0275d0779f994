#include "assets/generator/common.h"
#include "assets/generator/frames.h"

namespace assetgen
{

// 64 greys for the lettering's soft edges, a 6×6×5 colour cube for the motifs, and a
// few exact motif colours so their flat areas keep their hue.
std::vector<QRgb> framePalette()
{
    std::vector<QRgb> pal;
    for (int i = 0; i < 64; ++i) {
        const int v = qRound(i * 255.0 / 63.0);
        pal.push_back(qRgb(v, v, v));
    }
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 5; ++b)
                pal.push_back(qRgb(r * 51, g * 51, b * 255 / 4));
    const QRgb exact[] = {qRgb(226, 46, 40),  qRgb(245, 128, 28), qRgb(250, 214, 52),  qRgb(70, 170, 60),
                          qRgb(40, 120, 45),  qRgb(128, 60, 160), qRgb(90, 40, 120),   qRgb(190, 30, 60),
                          qRgb(150, 200, 80), qRgb(120, 80, 40),  qRgb(255, 236, 200), qRgb(240, 90, 110)};
    for (QRgb c : exact)
        pal.push_back(c);
    while (pal.size() < PaletteSize)
        pal.push_back(qRgb(0, 0, 0));
    return pal;
}

// 14-byte file header, 40-byte information header (only size, width, height, planes
// and depth set), 256 BGR0 colour entries, then the rows bottom-up, one byte a pixel.
QByteArray frameBmp(const QImage& rgb, const std::vector<QRgb>& pal)
{
    const int pixelOffset = 14 + 40 + PaletteSize * 4;
    const int fileSize = pixelOffset + FrameWidth * FrameHeight;
    QByteArray b(fileSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, fileSize);
    put32(b, 10, pixelOffset);
    put32(b, 14, 40);
    put32(b, 18, FrameWidth);
    put32(b, 22, FrameHeight);
    put16(b, 26, 1);
    put16(b, 28, 8);
    for (int i = 0; i < PaletteSize; ++i) {
        b[54 + i * 4] = char(qBlue(pal[i]));
        b[54 + i * 4 + 1] = char(qGreen(pal[i]));
        b[54 + i * 4 + 2] = char(qRed(pal[i]));
    }
    for (int y = 0; y < FrameHeight; ++y) {
        const int row = pixelOffset + (FrameHeight - 1 - y) * FrameWidth;
        for (int x = 0; x < FrameWidth; ++x)
            b[row + x] = char(nearestIndex(rgb.pixel(x, y), pal));
    }
    return b;
}

QImage blankFrame()
{
    QImage img(FrameWidth, FrameHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

} // namespace assetgen
