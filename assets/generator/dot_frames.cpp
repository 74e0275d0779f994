#include "assets/generator/frames.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace assetgen
{

namespace
{

// splitmix64: tiny and fully specified, so the art does not depend on a library's
// choice of random distribution.
class Random
{
public:
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    quint64 state_;
};

// One 2×2 cell of the title picture that breaks away and flies.
struct Particle {
    QPointF origin;
    QRgb colour;
    QPointF scatter;  // where it rests in frame 5
    QPointF band;     // where it rests in frame 8
    double release;   // 0..0.7: when it starts to move
    double gatherLag; // how much later than the others it reaches the band
    bool keeper;      // stays as a dot; the others fade out
};

constexpr int Cell = 2;
constexpr double BandY = 112.5;

std::vector<Particle> makeParticles(const QImage& title)
{
    std::vector<Particle> parts;
    Random rnd(0x5A454C4D4F5241ull);
    for (int y = 0; y + Cell <= FrameHeight; y += Cell) {
        for (int x = 0; x + Cell <= FrameWidth; x += Cell) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < Cell; ++dy)
                for (int dx = 0; dx < Cell; ++dx) {
                    const QRgb c = title.pixel(x + dx, y + dy);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            const int n = Cell * Cell;
            if ((r + g + b) / n < 120)
                continue;
            Particle pt;
            pt.origin = QPointF(x + Cell / 2.0, y + Cell / 2.0);
            pt.colour = qRgb(r / n, g / n, b / n);
            pt.scatter = QPointF(rnd.range(6, FrameWidth - 6), rnd.range(6, FrameHeight - 6));
            // The title breaks up from left to right, with a ragged edge.
            pt.release = qBound(0.0, 0.6 * (x - 40) / 320.0 + rnd.range(0, 0.1), 0.7);
            // The band is widest in the middle and tapers to points at both ends.
            const double bx = 200 + (pt.scatter.x() - 200) * 0.82;
            const double u = (bx - 200) / 166.0;
            const double half = 0.6 + 2.6 * std::sqrt(std::max(0.0, 1 - u * u));
            pt.band = QPointF(bx, BandY + rnd.range(-half, half));
            pt.gatherLag = rnd.unit();
            pt.keeper = rnd.unit() < 0.36;
            parts.push_back(pt);
        }
    }
    return parts;
}

double ease(double t)
{
    t = qBound(0.0, t, 1.0);
    return t * t * (3 - 2 * t);
}

QRgb mix(QRgb a, QRgb b, double t)
{
    return qRgb(qRound(qRed(a) + (qRed(b) - qRed(a)) * t), qRound(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                qRound(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

// Frames 2 to 5: step 1..4. Cells not yet released stay where they were in the title.
QImage dissolveFrame(const QImage& title, const std::vector<Particle>& parts, int step)
{
    const double t = step / 4.0;
    QImage img = blankFrame();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Particle& pt : parts) {
        const double progress = (t - pt.release) / 0.3;
        if (progress <= 0) {
            const QPoint at = (pt.origin - QPointF(Cell / 2.0, Cell / 2.0)).toPoint();
            p.drawImage(at, title, QRect(at, QSize(Cell, Cell)));
            continue;
        }
        const double k = ease(progress);
        const QPointF pos = pt.origin + (pt.scatter - pt.origin) * k;
        // Colour drains to white as a cell leaves; the cells that will not stay fade out.
        QRgb c = mix(pt.colour, qRgb(255, 255, 255), std::min(1.0, progress * 1.6));
        if (!pt.keeper)
            c = mix(c, qRgb(0, 0, 0), std::min(1.0, progress * 1.25));
        if (qGray(c) < 8)
            continue;
        p.setBrush(QColor(c));
        const double radius = pt.keeper ? 1.25 - 0.25 * k : 1.1;
        p.drawEllipse(pos, radius, radius);
    }
    return img;
}

// Frames 6 to 8: step 1..3, pure black and white (square dots, no soft edges).
QImage gatherFrame(const std::vector<Particle>& parts, int step)
{
    QImage img = blankFrame();
    for (const Particle& pt : parts) {
        if (!pt.keeper)
            continue;
        const double g = step == 3 ? 1.0 : ease(step / 3.0 * (1.15 - 0.3 * pt.gatherLag));
        const QPointF pos = pt.scatter + (pt.band - pt.scatter) * g;
        // Dots stretch sideways as they settle into the band.
        const int w = step == 3 ? 3 : 2;
        const int x0 = int(std::floor(pos.x() - w / 2.0));
        const int y0 = int(std::floor(pos.y() - (step == 3 ? 0.5 : 1.0)));
        const int h = step == 3 ? 1 : 2;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && y >= 0 && x < FrameWidth && y < FrameHeight)
                    img.setPixel(x, y, qRgb(255, 255, 255));
    }
    return img;
}

// Frame 9: the closing caption, one line, hard-edged white on black.
QImage captionFrame(QFont font)
{
    QImage img = blankFrame();
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, BandY - 20, FrameWidth, 40), Qt::AlignCenter,
               QStringLiteral("今日の一皿を、あなたのレシピに。"));
    p.end();
    // Any soft pixel the rasteriser left becomes black or white.
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            img.setPixel(x, y, qGray(img.pixel(x, y)) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

} // namespace

std::vector<QImage> dotFrames(const QImage& title, const QFont& captionFont)
{
    const std::vector<Particle> parts = makeParticles(title);
    std::vector<QImage> frames;
    for (int step = 1; step <= 4; ++step)
        frames.push_back(dissolveFrame(title, parts, step));
    for (int step = 1; step <= 3; ++step)
        frames.push_back(gatherFrame(parts, step));
    frames.push_back(captionFrame(captionFont));
    return frames;
}

} // namespace assetgen
