// Draws the title-animation frames and the window icons and writes them into the
// assets folder given on the command line. Runs headless; the same fonts give the
// same bytes on every run (all randomness comes from fixed seeds). The lettering needs
// DejaVu Serif (fonts-dejavu-core) and Noto Sans CJK JP (fonts-noto-cjk).
//
//   cmake -B build -DZELMORA_BUILD_ASSETGEN=ON && cmake --build build --target regenerate_assets
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// 400 is a multiple of 4, so each one-byte-per-pixel BMP row needs no padding and frameBmp can
// pack rows end to end.
constexpr int FrameWidth = 400;
constexpr int FrameHeight = 225;
// Both framePalette and frameBmp work with exactly this many entries.
constexpr int PaletteSize = 256;

// --- Deterministic randomness ---------------------------------------------------

// splitmix64: tiny and fully specified, so the art does not depend on a library's
// choice of random distribution.
class Random
{
public:
    // The seed fixes the whole sequence, so the same seed always yields the same particles.
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        // The state moves on by an odd constant each call, so it runs through all 2^64 values
        // before repeating; the shifts and multiplies only scramble the output.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    // A linear map of unit(): range(6, 394) gives values from 6 up to, but never reaching, 394.
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    quint64 state_;
};

// --- The frames' palette and the BMP writer ---------------------------------------

// 64 greys for the lettering's soft edges, a 6×6×5 colour cube for the motifs, and a
// few exact motif colours so their flat areas keep their hue.
std::vector<QRgb> framePalette()
{
    // Index ranges are fixed by this order: greys 0..63, cube 64..243, exact colours 244..255.
    std::vector<QRgb> pal;
    for (int i = 0; i < 64; ++i) {
        // An even ramp from black to white: i = 32 gives qRound(129.52) = 130.
        const int v = qRound(i * 255.0 / 63.0);
        pal.push_back(qRgb(v, v, v));
    }
    // Cube entry index is 64 + r·30 + g·5 + b; red and green step by 51, blue takes 0, 63, 127,
    // 191, 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 5; ++b)
                pal.push_back(qRgb(r * 51, g * 51, b * 255 / 4));
    // Each of these is a fill colour a motif function uses, so those fills find a distance-zero
    // match and keep their exact hue.
    const QRgb exact[] = {qRgb(226, 46, 40),  qRgb(245, 128, 28), qRgb(250, 214, 52),  qRgb(70, 170, 60),
                          qRgb(40, 120, 45),  qRgb(128, 60, 160), qRgb(90, 40, 120),   qRgb(190, 30, 60),
                          qRgb(150, 200, 80), qRgb(120, 80, 40),  qRgb(255, 236, 200), qRgb(240, 90, 110)};
    for (QRgb c : exact)
        pal.push_back(c);
    // 64 + 180 + 12 = 256, so nothing is padded now; with fewer entries the rest would be black.
    while (pal.size() < PaletteSize)
        pal.push_back(qRgb(0, 0, 0));
    return pal;
}

// A full linear scan; only a strictly smaller distance replaces the best, so ties keep the lower
// index.
int nearestIndex(QRgb c, const std::vector<QRgb>& pal)
{
    // With an empty palette the result is 0.
    int best = 0;
    long bestDist = std::numeric_limits<long>::max();
    for (int i = 0; i < int(pal.size()); ++i) {
        const long dr = qRed(c) - qRed(pal[i]);
        const long dg = qGreen(c) - qGreen(pal[i]);
        const long db = qBlue(c) - qBlue(pal[i]);
        // Weighted towards green, as the eye is.
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

// 14-byte file header, 40-byte information header (only size, width, height, planes
// and depth set), 256 BGR0 colour entries, then the rows bottom-up, one byte a pixel.
QByteArray frameBmp(const QImage& rgb, const std::vector<QRgb>& pal)
{
    // 14 + 40 + 256·4 = 1078, where the pixels start.
    const int pixelOffset = 14 + 40 + PaletteSize * 4;
    // 1078 + 400·225 = 91078 bytes.
    const int fileSize = pixelOffset + FrameWidth * FrameHeight;
    // Zero fill leaves compression, resolution, colour counts and the fourth byte of each colour
    // entry at zero.
    QByteArray b(fileSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, fileSize);
    put32(b, 10, pixelOffset);
    put32(b, 14, 40);
    put32(b, 18, FrameWidth);
    // A positive height means the rows are stored bottom-up.
    put32(b, 22, FrameHeight);
    put16(b, 26, 1);
    // 8 bits per pixel, indexing the 256-entry table.
    put16(b, 28, 8);
    // Offset 54 = 14 + 40, where the colour table begins.
    for (int i = 0; i < PaletteSize; ++i) {
        b[54 + i * 4] = char(qBlue(pal[i]));
        b[54 + i * 4 + 1] = char(qGreen(pal[i]));
        b[54 + i * 4 + 2] = char(qRed(pal[i]));
    }
    for (int y = 0; y < FrameHeight; ++y) {
        // Image row 0 (the top) is written last: at 1078 + 224·400.
        const int row = pixelOffset + (FrameHeight - 1 - y) * FrameWidth;
        for (int x = 0; x < FrameWidth; ++x)
            b[row + x] = char(nearestIndex(rgb.pixel(x, y), pal));
    }
    return b;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

QImage blankFrame()
{
    // Every frame starts opaque black.
    QImage img(FrameWidth, FrameHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// --- Frame 1: the title with fruit and vegetables ----------------------------------

void drawLeaf(QPainter& p, QPointF base, double angle, double len, const QColor& c)
{
    // save and restore stop the translate and rotate from leaking into the caller's later drawing.
    p.save();
    p.translate(base);
    p.rotate(angle);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    // Two cubics run from the base to the tip at (len, 0) and back, mirrored about the x axis,
    // making a pointed almond; with y pointing down, angle −90 aims it straight up.
    leaf.cubicTo(len * 0.35, -len * 0.45, len * 0.8, -len * 0.3, len, 0);
    leaf.cubicTo(len * 0.8, len * 0.3, len * 0.35, len * 0.45, 0, 0);
    p.fillPath(leaf, c);
    p.restore();
}

void drawTomato(QPainter& p, QPointF c)
{
    // Pen and brush are changed without save, so they stay changed for the caller; every motif
    // sets its own before drawing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 46, 40));
    p.drawEllipse(c, 9.5, 8.5);
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(QPointF(c.x() - 4, c.y() - 3), 1.8, 1.3);
    // (i − 2)·42 fans five leaves from −174° to −6° across the top of the fruit.
    for (int i = 0; i < 5; ++i)
        drawLeaf(p, QPointF(c.x(), c.y() - 7.5), -90 + (i - 2) * 42, 6.5, QColor(70, 170, 60));
}

void drawCarrot(QPainter& p, QPointF c)
{
    p.save();
    p.translate(c);
    // Rotating about the centre leans the carrot 30° anticlockwise; restore undoes it and the pen
    // set below.
    p.rotate(-30);
    QPainterPath body;
    body.moveTo(-4.5, -7);
    body.quadTo(0, -9, 4.5, -7);
    body.lineTo(0.6, 11);
    body.quadTo(0, 12, -0.6, 11);
    body.closeSubpath();
    p.fillPath(body, QColor(245, 128, 28));
    p.setPen(QPen(QColor(190, 90, 20), 0.8));
    p.drawLine(QPointF(-2.6, -2), QPointF(0.4, -2));
    p.drawLine(QPointF(-1.2, 3), QPointF(1.4, 3));
    drawLeaf(p, QPointF(0, -7.5), -90, 7, QColor(70, 170, 60));
    drawLeaf(p, QPointF(0, -7.5), -120, 6, QColor(40, 120, 45));
    drawLeaf(p, QPointF(0, -7.5), -60, 6, QColor(40, 120, 45));
    p.restore();
}

void drawGrapes(QPainter& p, QPointF c)
{
    p.setPen(Qt::NoPen);
    // Each berry is a dark disc with a smaller lighter disc shifted up-left; later berries cover
    // earlier ones where they overlap.
    const QPointF berries[] = {{-5, -4}, {0, -4.5}, {5, -4}, {-2.5, 0.5}, {2.5, 0.5}, {0, 5}, {-5, 4}, {5, 4}};
    for (const QPointF& b : berries) {
        p.setBrush(QColor(90, 40, 120));
        p.drawEllipse(c + b, 3.2, 3.2);
        p.setBrush(QColor(128, 60, 160));
        p.drawEllipse(c + b + QPointF(-0.6, -0.6), 2.3, 2.3);
    }
    p.setPen(QPen(QColor(120, 80, 40), 1.4));
    p.drawLine(c + QPointF(0, -8), c + QPointF(1.5, -11.5));
    drawLeaf(p, c + QPointF(1, -9.5), -20, 7, QColor(70, 170, 60));
}

void drawLemon(QPainter& p, QPointF c)
{
    p.save();
    p.translate(c);
    p.rotate(-20);
    QPainterPath lemon;
    lemon.moveTo(-10.5, 0);
    lemon.cubicTo(-8, -8.5, 8, -8.5, 10.5, 0);
    lemon.cubicTo(8, 8.5, -8, 8.5, -10.5, 0);
    p.fillPath(lemon, QColor(250, 214, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(QPointF(-3, -3), 2.2, 1.3);
    p.restore();
}

void drawEggplant(QPainter& p, QPointF c)
{
    p.save();
    p.translate(c);
    p.rotate(35);
    QPainterPath body;
    body.moveTo(0, -6);
    body.cubicTo(5, -6, 6, 3, 5, 7);
    body.cubicTo(4, 11, -4, 11, -5, 7);
    body.cubicTo(-6, 3, -5, -6, 0, -6);
    p.fillPath(body, QColor(90, 40, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 60, 160));
    p.drawEllipse(QPointF(-2, 3), 1.6, 3.2);
    p.setBrush(QColor(70, 170, 60));
    p.drawEllipse(QPointF(0, -6.5), 4.5, 2.2);
    p.setPen(QPen(QColor(70, 170, 60), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -7), QPointF(0, -11));
    p.restore();
}

void drawCherries(QPainter& p, QPointF c)
{
    p.setPen(QPen(QColor(70, 170, 60), 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath stems;
    stems.moveTo(c + QPointF(-5, 4));
    stems.quadTo(c + QPointF(-3, -6), c + QPointF(2, -10));
    stems.moveTo(c + QPointF(5, 5));
    stems.quadTo(c + QPointF(4, -4), c + QPointF(2, -10));
    p.drawPath(stems);
    drawLeaf(p, c + QPointF(2, -10), 10, 7, QColor(40, 120, 45));
    p.setPen(Qt::NoPen);
    for (const QPointF& b : {QPointF(-5, 6), QPointF(5, 7)}) {
        p.setBrush(QColor(190, 30, 60));
        p.drawEllipse(c + b, 4.3, 4.3);
        p.setBrush(QColor(240, 90, 110));
        p.drawEllipse(c + b + QPointF(-1.5, -1.5), 1.2, 1.2);
    }
}

void drawBroccoli(QPainter& p, QPointF c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 200, 80));
    QPainterPath stalk;
    stalk.moveTo(c + QPointF(-3, 0));
    stalk.lineTo(c + QPointF(3, 0));
    stalk.lineTo(c + QPointF(2, 10));
    stalk.lineTo(c + QPointF(-2, 10));
    stalk.closeSubpath();
    p.drawPath(stalk);
    const QPointF florets[] = {{-6, -2}, {6, -2}, {0, -4}, {-3.5, -7}, {3.5, -7}, {0, 0}};
    for (const QPointF& f : florets) {
        p.setBrush(QColor(40, 120, 45));
        p.drawEllipse(c + f, 4.2, 4.2);
    }
    p.setBrush(QColor(70, 170, 60));
    p.drawEllipse(c + QPointF(-3, -6), 2, 2);
    p.drawEllipse(c + QPointF(4, -3), 1.8, 1.8);
}

void drawApple(QPainter& p, QPointF c)
{
    QPainterPath apple;
    apple.moveTo(c + QPointF(0, -5));
    apple.cubicTo(c + QPointF(6, -10), c + QPointF(12, -3), c + QPointF(8, 5));
    apple.cubicTo(c + QPointF(6, 10), c + QPointF(2, 10), c + QPointF(0, 8));
    apple.cubicTo(c + QPointF(-2, 10), c + QPointF(-6, 10), c + QPointF(-8, 5));
    apple.cubicTo(c + QPointF(-12, -3), c + QPointF(-6, -10), c + QPointF(0, -5));
    p.fillPath(apple, QColor(226, 46, 40));
    p.setPen(QPen(QColor(120, 80, 40), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(0, -5), c + QPointF(1, -10));
    drawLeaf(p, c + QPointF(1, -8.5), -35, 7, QColor(70, 170, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(c + QPointF(-4.5, -2), 1.4, 2.2);
}

using MotifFn = void (*)(QPainter&, QPointF);

QImage titleFrame(const QFont& titleFont)
{
    QImage img = blankFrame();
    QPainter p(&img);
    // The soft edges this gives are what the 64 greys of the palette are there for.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A faint rule above and below frames the lettering like a book's title page.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // The half-pixel y centres a 1-pixel pen on rows 40 and 139, so each rule covers one whole row
    // rather than two half rows.
    p.drawLine(QPointF(70, 40.5), QPointF(330, 40.5));
    p.drawLine(QPointF(70, 139.5), QPointF(330, 139.5));

    p.setFont(titleFont);
    p.setPen(Qt::white);
    // The text box spans y 38 to 142, so the word is centred between the two rules.
    p.drawText(QRectF(0, 38, FrameWidth, 104), Qt::AlignCenter, QStringLiteral("Zelmora"));

    // Small ornaments on the rules.
    drawLeaf(p, QPointF(200, 40.5), -160, 9, QColor(70, 170, 60));
    drawLeaf(p, QPointF(200, 40.5), -20, 9, QColor(70, 170, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 46, 40));
    // The red dot is drawn over the roots of both leaves.
    p.drawEllipse(QPointF(200, 40.5), 3, 3);

    const MotifFn motifs[] = {drawTomato,   drawCarrot,   drawGrapes,   drawLemon,
                              drawEggplant, drawCherries, drawBroccoli, drawApple};
    const int n = int(std::size(motifs));
    for (int i = 0; i < n; ++i)
        motifs[i](p, QPointF(88 + i * (224.0 / (n - 1)), 172));
    return img;
}

// --- Frames 2 to 9: dots ---------------------------------------------------------------

// One 2×2 cell of the title picture that breaks away and flies.
struct Particle {
    QPointF origin;
    QRgb colour;
    QPointF scatter;  // where it rests in frame 5
    QPointF band;     // where it rests in frame 8
    // Compared against t = step / 4 in dissolveFrame.
    double release;   // 0..0.7: when it starts to move
    // In [0, 1); it slows gatherFrame's steps 1 and 2 only.
    double gatherLag; // how much later than the others it reaches the band
    bool keeper;      // stays as a dot; the others fade out
};

// Side of a particle's cell in pixels; also halved to find a cell's centre and corner.
constexpr int Cell = 2;
// The frame's vertical centre (225 / 2), shared by the dot band and the caption.
constexpr double BandY = 112.5;

std::vector<Particle> makeParticles(const QImage& title)
{
    std::vector<Particle> parts;
    // The draws below happen in a fixed order per kept cell, so changing the threshold or the
    // order of draws changes every later particle.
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
            // (r + g + b) / 4 ranges 0..765; a cell of grey 40 gives exactly 120 and is kept,
            // darker cells become no particle.
            if ((r + g + b) / n < 120)
                continue;
            Particle pt;
            // The cell at x = 10, y = 20 has origin (11, 21).
            pt.origin = QPointF(x + Cell / 2.0, y + Cell / 2.0);
            pt.colour = qRgb(r / n, g / n, b / n);
            // A 6-pixel margin keeps scattered dots off the frame edge.
            pt.scatter = QPointF(rnd.range(6, FrameWidth - 6), rnd.range(6, FrameHeight - 6));
            // The title breaks up from left to right, with a ragged edge.
            pt.release = qBound(0.0, 0.6 * (x - 40) / 320.0 + rnd.range(0, 0.1), 0.7);
            // The band is widest in the middle and tapers to points at both ends.
            const double bx = 200 + (pt.scatter.x() - 200) * 0.82;
            const double u = (bx - 200) / 166.0;
            // At u = 0 the half-height is 3.2; at the far end, u ≈ 0.958, it is about 1.34.
            const double half = 0.6 + 2.6 * std::sqrt(std::max(0.0, 1 - u * u));
            pt.band = QPointF(bx, BandY + rnd.range(-half, half));
            pt.gatherLag = rnd.unit();
            // About 36% of particles survive as dots.
            pt.keeper = rnd.unit() < 0.36;
            parts.push_back(pt);
        }
    }
    return parts;
}

// Smoothstep on t clamped to [0, 1]: ease(0.25) = 0.15625, ease(0.5) = 0.5.
double ease(double t)
{
    t = qBound(0.0, t, 1.0);
    return t * t * (3 - 2 * t);
}

// Per-channel linear blend, not clamped; callers keep t within [0, 1].
QRgb mix(QRgb a, QRgb b, double t)
{
    return qRgb(qRound(qRed(a) + (qRed(b) - qRed(a)) * t), qRound(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                qRound(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

// Frames 2 to 5: step 1..4. Cells not yet released stay where they were in the title.
QImage dissolveFrame(const QImage& title, const std::vector<Particle>& parts, int step)
{
    // Steps 1..4 give t = 0.25, 0.5, 0.75, 1.
    const double t = step / 4.0;
    QImage img = blankFrame();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Particle& pt : parts) {
        // A cell takes 0.3 of t to arrive: release 0.4 gives progress 0.333 at step 2 and 1.167
        // (arrived) at step 3.
        const double progress = (t - pt.release) / 0.3;
        if (progress <= 0) {
            // Origin minus half a cell is the cell's top-left, so unmoved cells are copied pixel
            // for pixel from frame 1.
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
        // Keepers shrink from radius 1.25 to 1 as they reach their scatter point.
        const double radius = pt.keeper ? 1.25 - 0.25 * k : 1.1;
        p.drawEllipse(pos, radius, radius);
    }
    return img;
}

// Frames 6 to 8: step 1..3, pure black and white (square dots, no soft edges).
QImage gatherFrame(const std::vector<Particle>& parts, int step)
{
    // Pixels are set directly, with no painter, so nothing is anti-aliased.
    QImage img = blankFrame();
    for (const Particle& pt : parts) {
        if (!pt.keeper)
            continue;
        // At step 2 the eased fraction runs from about 0.86 (lag 0) down to 0.6 (lag 1); step 3
        // puts every dot exactly on the band.
        const double g = step == 3 ? 1.0 : ease(step / 3.0 * (1.15 - 0.3 * pt.gatherLag));
        const QPointF pos = pt.scatter + (pt.band - pt.scatter) * g;
        // Dots stretch sideways as they settle into the band.
        const int w = step == 3 ? 3 : 2;
        const int x0 = int(std::floor(pos.x() - w / 2.0));
        const int y0 = int(std::floor(pos.y() - (step == 3 ? 0.5 : 1.0)));
        const int h = step == 3 ? 1 : 2;
        // Steps 1 and 2 draw 2×2 squares, step 3 a 3×1 dash; pixels outside the frame are skipped.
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
    // The font is a copy, so this leaves the caller's font unchanged.
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::white);
    // A 40-pixel box centred on BandY puts the caption where the dot band was.
    p.drawText(QRectF(0, BandY - 20, FrameWidth, 40), Qt::AlignCenter,
               QStringLiteral("今日の一皿を、あなたのレシピに。"));
    // The painter must finish before the pixels are rewritten directly.
    p.end();
    // Any soft pixel the rasteriser left becomes black or white.
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            img.setPixel(x, y, qGray(img.pixel(x, y)) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

// --- Icons: 16 colours, drawn for 32 × 32 and scaled for 16 × 16 -----------------------

const std::array<QRgb, 16> Vga = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};
// Enumerator values are indices into Vga, so their order must match the table.
enum Vc {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White
};

QColor vc(Vc c)
{
    return QColor(Vga[c]);
}

// Fills and outlines on the 32-pixel grid; the 16-pixel icon runs the same strokes at half scale.
class IconPainter
{
public:
    // Coordinates are always on the 32-pixel grid; s_ is 1 for 32 and 0.5 for 16.
    IconPainter(QImage& img, int size) : p_(&img), s_(size / 32.0) {}
    void rect(double x, double y, double w, double h, Vc fill, int outline = -1)
    {
        // The outline is drawn on the filled rectangle's own edge pixels, not outside them.
        const QRect r = box(x, y, w, h);
        p_.fillRect(r, vc(fill));
        if (outline >= 0)
            frame(r, Vc(outline));
    }
    void frame(const QRect& r, Vc c)
    {
        // QRect right() and bottom() are the last pixels inside, so the four 1-pixel strips sit on
        // the rectangle's edges.
        p_.fillRect(QRect(r.left(), r.top(), r.width(), 1), vc(c));
        p_.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), vc(c));
        p_.fillRect(QRect(r.left(), r.top(), 1, r.height()), vc(c));
        p_.fillRect(QRect(r.right(), r.top(), 1, r.height()), vc(c));
    }
    // 1 / s_ grid units is always exactly one pixel: 2 units at scale 0.5.
    void hline(double x, double y, double w, Vc c) { p_.fillRect(box(x, y, w, 1 / s_), vc(c)); }
    void vline(double x, double y, double h, Vc c) { p_.fillRect(box(x, y, 1 / s_, h), vc(c)); }
    void polygon(std::initializer_list<QPointF> pts, Vc fill, int outline = -1)
    {
        QPolygonF poly;
        for (const QPointF& pt : pts)
            poly << pt * s_;
        // A width-0 pen is a 1-pixel cosmetic pen; no anti-aliasing hint is set, so edges stay
        // hard and map cleanly to the 16 colours.
        p_.setPen(outline >= 0 ? QPen(vc(Vc(outline)), 0) : Qt::NoPen);
        p_.setBrush(vc(fill));
        p_.drawPolygon(poly);
    }
    void ellipse(double x, double y, double w, double h, Vc fill, int outline = -1)
    {
        p_.setPen(outline >= 0 ? QPen(vc(Vc(outline)), 0) : Qt::NoPen);
        p_.setBrush(vc(fill));
        // At 32, ellipse(9, 13, 14, 13) gets the rectangle (9, 13, 13, 12).
        p_.drawEllipse(QRectF(x * s_, y * s_, w * s_ - 1, h * s_ - 1));
    }
    // True only at 16, where callers drop details too fine to show.
    bool small() const { return s_ < 1; }

private:
    QRect box(double x, double y, double w, double h) const
    {
        // Both ends are floored and the size kept at least 1: at 16, rect(4, 2, 3, …) gets x 2 and
        // width floor(3.5) − 2 = 1.
        const int l = int(std::floor(x * s_)), t = int(std::floor(y * s_));
        return QRect(l, t, std::max(1, int(std::floor((x + w) * s_)) - l),
                     std::max(1, int(std::floor((y + h) * s_)) - t));
    }
    // The painter lives as long as the IconPainter.
    QPainter p_;
    double s_;
};

// The editor: a recipe book with a tomato on its cover.
void editorIcon(IconPainter& ip)
{
    // Pages first, then the cover over them shifted 3 px left, so the pages show on the right and
    // bottom.
    ip.rect(7, 3, 21, 27, White, Black); // pages
    ip.rect(4, 2, 21, 27, Navy, Black);  // cover
    ip.rect(4, 2, 3, 27, Blue);          // spine
    // The blue spine covers the cover's outline on the left, top and bottom, so those edges are
    // drawn again.
    ip.vline(4, 2, 27, Black);
    ip.hline(4, 2, 21, Black);
    ip.hline(4, 28, 21, Black);
    ip.rect(9, 5, 13, 5, White, Black); // label
    // At 16 the label is only 3 pixels tall, so a line would fill its inside.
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
    // backupIcon asks for the wide screen, restoreIcon for the tall one.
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
        // At 32 the lines fall at y = 5, 8, 11, 14 with widths 7, 8, 7, 8; at 16 at 5, 9, 13, all
        // 7 wide.
        for (int y = 5; y <= 14; y += ip.small() ? 4 : 3)
            ip.hline(12, y, y % 2 ? 7 : 8, Navy);
    }
}

// The delete confirmation: a plain grey box, seen from above one corner.
void deleteIcon(IconPainter& ip)
{
    // Lid and side first; the front rectangle then covers their shared edge.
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
    // Drawn after the folder back so it covers its lower part.
    ip.polygon({{2, 27}, {5, 13}, {31, 13}, {28, 27}}, Yellow, Black); // front flap
    // The hand, pointing left at the folder: index finger out, the other fingers curled.
    ip.rect(9, 17, 13, 4, White, Black);   // index finger
    ip.rect(17, 20, 11, 10, White, Black); // curled fingers
    if (!ip.small()) {
        ip.hline(18, 23, 6, Black);
        ip.hline(18, 26, 6, Black);
        ip.rect(21, 14, 6, 5, White, Black); // thumb
    }
    // Drawn last, on top of the hand; x 27 + 5 reaches exactly the 32-pixel edge.
    ip.rect(27, 18, 5, 13, Blue, Black); // cuff
}

// The record list: a yellow note sheet with blue lines and a folded corner.
void listIcon(IconPainter& ip)
{
    ip.polygon({{5, 2}, {22, 2}, {28, 8}, {28, 30}, {5, 30}}, Yellow, Black);
    ip.polygon({{22, 2}, {22, 8}, {28, 8}}, Olive, Black);
    // Ruled every other pixel in both sizes, so the lines stay apart when small.
    const int step = ip.small() ? 4 : 3;
    // At 32 lines fall on y = 11, 14, …, 26; at 16 on pixel rows 5, 7, 9, 11, 13; the first line
    // is shorter.
    for (int y = 11; y <= 27; y += step)
        ip.hline(8, y, y == 11 ? 12 : 17, Blue);
    // Drawn last, so the red margin crosses over the blue rules.
    ip.vline(7, 3, 26, Red);
}

using IconFn = void (*)(IconPainter&);

struct IconSpec {
    // Becomes the base of the three file names, e.g. name-32.png, name-16.png and name.ico.
    const char* name;
    IconFn draw;
};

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

// The picture as 16-colour indices; -1 where transparent.
std::vector<int> iconIndices(IconFn draw, int size)
{
    // Untouched pixels keep alpha 0 and come out as −1.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The scope ends the painter before the pixels are read.
        IconPainter ip(img, size);
        draw(ip);
    }
    std::vector<int> idx(size * size, -1);
    const std::vector<QRgb> vga(Vga.begin(), Vga.end());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb c = img.pixel(x, y);
            // With hard-edged drawing, painted pixels are opaque and the 128 cut only separates
            // painted from unpainted.
            if (qAlpha(c) >= 128)
                idx[y * size + x] = nearestIndex(c, vga);
        }
    return idx;
}

QByteArray iconPng(const std::vector<int>& idx, int size)
{
    QImage img(size, size, QImage::Format_Indexed8);
    QList<QRgb> table(Vga.begin(), Vga.end());
    // Entry 16 is fully transparent and stands for −1.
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
    // Encodes into the byte array out; writeFile later puts it on disk.
    img.save(&buf, "PNG");
    return out;
}

// A classic icon file: for each size a 4-bit picture with its 16-colour table and a
// 1-bit transparency mask.
QByteArray iconIco(const std::vector<std::vector<int>>& pictures, const std::vector<int>& sizes)
{
    const int count = int(sizes.size());
    // A 6-byte header plus a 16-byte entry per size; each image is appended after the whole
    // directory.
    QByteArray out(6 + 16 * count, '\0');
    // Type 1 marks an icon file.
    put16(out, 2, 1);
    put16(out, 4, count);
    for (int n = 0; n < count; ++n) {
        const int size = sizes[n];
        const std::vector<int>& idx = pictures[n];
        // 4-bit rows padded to 4 bytes: 32 pixels take 16 bytes, 16 pixels take 8.
        const int xorStride = ((size * 4 + 31) / 32) * 4;
        // 1-bit mask rows also pad to 4 bytes: 4 bytes for both 32 and 16.
        const int andStride = ((size + 31) / 32) * 4;
        // 40 + 64 + (16 + 4)·32 = 744 bytes for 32; 104 + (8 + 4)·16 = 296 for 16.
        QByteArray img(40 + 16 * 4 + (xorStride + andStride) * size, '\0');
        put32(img, 0, 40);
        put32(img, 4, size);
        // The height counts colour rows and mask rows together, hence twice the size.
        put32(img, 8, size * 2);
        put16(img, 12, 1);
        put16(img, 14, 4);
        put32(img, 20, (xorStride + andStride) * size);
        for (int i = 0; i < 16; ++i) {
            img[40 + i * 4] = char(qBlue(Vga[i]));
            img[40 + i * 4 + 1] = char(qGreen(Vga[i]));
            img[40 + i * 4 + 2] = char(qRed(Vga[i]));
        }
        // Colour pixels start at 104; the mask follows all colour rows.
        const int xorAt = 40 + 64, andAt = xorAt + xorStride * size;
        for (int y = 0; y < size; ++y) {
            // Rows are stored bottom-up, like the frames.
            const int row = size - 1 - y;
            for (int x = 0; x < size; ++x) {
                const int i = idx[y * size + x];
                const int v = i < 0 ? 0 : i;
                char& byte = img[xorAt + row * xorStride + x / 2];
                // Two pixels per byte, even x in the high nibble; transparent pixels store index 0
                // and rely on the mask.
                byte = char(byte | (x % 2 == 0 ? v << 4 : v));
                if (i < 0) {
                    char& m = img[andAt + row * andStride + x / 8];
                    // A set bit marks a transparent pixel, most significant bit first: x = 9 sets
                    // 0x40 in the row's second byte.
                    m = char(m | (0x80 >> (x % 8)));
                }
            }
        }
        const int entry = 6 + 16 * n;
        // One byte each for width and height; 16 and 32 fit.
        out[entry] = char(size);
        out[entry + 1] = char(size);
        out[entry + 2] = 16;
        // One plane, 4 bits per pixel.
        put16(out, entry + 4, 1);
        put16(out, entry + 6, 4);
        put32(out, entry + 8, img.size());
        // The offset is the size so far: with two sizes, 38 for the first image and 38 + 744 = 782
        // for the second.
        put32(out, entry + 12, out.size());
        out += img;
    }
    return out;
}

// --- main --------------------------------------------------------------------------------

QFont requireFont(const QString& family, int pixelSize, QFont::Weight weight, bool italic)
{
    // Exits rather than fall back, since a substitute family would draw different lettering.
    if (!QFontDatabase::hasFamily(family)) {
        std::fprintf(stderr, "assetgen: font family \"%s\" is not installed\n", qPrintable(family));
        std::exit(1);
    }
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be set before QGuiApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after construction, which strips Qt's own options from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen <assets-dir>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!out.mkpath(QStringLiteral("frames")) || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "assetgen: cannot create folders under %s\n", argv[1]);
        return 1;
    }

    const QFont titleFont = requireFont(QStringLiteral("DejaVu Serif"), 74, QFont::Bold, true);
    const QFont captionFont = requireFont(QStringLiteral("Noto Sans CJK JP"), 21, QFont::Normal, false);

    // One palette, built once, for all nine frames.
    const std::vector<QRgb> pal = framePalette();
    const QImage title = titleFrame(titleFont);
    // Particles are sampled from the finished title, so their cells match frame 1.
    const std::vector<Particle> parts = makeParticles(title);
    // Order gives frame1 = title, 2–5 dissolve, 6–8 gather, 9 caption.
    std::vector<QImage> frames{title};
    for (int step = 1; step <= 4; ++step)
        frames.push_back(dissolveFrame(title, parts, step));
    for (int step = 1; step <= 3; ++step)
        frames.push_back(gatherFrame(parts, step));
    frames.push_back(captionFrame(captionFont));

    // Failures do not stop the run; every file is still attempted and the exit code is 1 if any
    // failed.
    bool ok = true;
    for (int k = 0; k < int(frames.size()); ++k)
        ok &= writeFile(out.filePath(QStringLiteral("frames/frame%1.bmp").arg(k + 1)), frameBmp(frames[k], pal));

    for (const IconSpec& icon : Icons) {
        const QString base = out.filePath(QStringLiteral("icons/") + QLatin1String(icon.name));
        std::vector<std::vector<int>> pictures;
        // 32 is drawn first, so it is also the first entry in the ICO directory.
        const std::vector<int> sizes{32, 16};
        for (int size : sizes) {
            pictures.push_back(iconIndices(icon.draw, size));
            ok &= writeFile(base + QStringLiteral("-%1.png").arg(size), iconPng(pictures.back(), size));
        }
        ok &= writeFile(base + QStringLiteral(".ico"), iconIco(pictures, sizes));
    }
    return ok ? 0 : 1;
}
