#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRgb>
#include <vector>

// The nine title-animation frames: 400 × 225, stored as 8-bit BMP files with one palette.
namespace assetgen
{

constexpr int FrameWidth = 400;
constexpr int FrameHeight = 225;
constexpr int PaletteSize = 256;

// The palette every frame is stored with.
std::vector<QRgb> framePalette();
// The frame as a BMP file with palette pal.
QByteArray frameBmp(const QImage& rgb, const std::vector<QRgb>& pal);
// A black frame to draw on.
QImage blankFrame();

// Frame 1: the title lettering over a row of fruit and vegetables.
QImage titleFrame(const QFont& titleFont);
// Frames 2 to 9, drawn from the title frame: its dots dissolve, gather into a band, and
// give way to the closing caption.
std::vector<QImage> dotFrames(const QImage& title, const QFont& captionFont);

} // namespace assetgen
