/*
 * Paints the first title frame on a black frame: two grey rules, the word centred between them, a
 * leaf ornament on the upper rule and a row of eight produce motifs below. Each motif function
 * draws around a centre point given in frame pixels. Those that rotate wrap their work in save and
 * restore, and the rest leave their pen and brush set, so every motif either sets the pen and
 * brush it draws with or uses fillPath, which uses neither. The fill colours repeat the exact
 * entries of framePalette.
 */
#include "assets/generator/frames.h"

#include <QPainter>
#include <QPainterPath>
#include <iterator>

namespace assetgen
{

namespace
{

// The leaf is drawn in a frame turned by angle degrees about base, so it runs len pixels in that
// direction; in Qt's y-down space, -90 points straight up. Two mirrored cubic curves give it a
// point at both ends.
void drawLeaf(QPainter& p, QPointF base, double angle, double len, const QColor& c)
{
    p.save();
    p.translate(base);
    p.rotate(angle);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.cubicTo(len * 0.35, -len * 0.45, len * 0.8, -len * 0.3, len, 0);
    leaf.cubicTo(len * 0.8, len * 0.3, len * 0.35, len * 0.45, 0, 0);
    p.fillPath(leaf, c);
    p.restore();
}

void drawTomato(QPainter& p, QPointF c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 46, 40));
    p.drawEllipse(c, 9.5, 8.5);
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(QPointF(c.x() - 4, c.y() - 3), 1.8, 1.3);
    // Five sepals fan out from the top of the fruit at -174, -132, -90, -48 and -6 degrees.
    for (int i = 0; i < 5; ++i)
        drawLeaf(p, QPointF(c.x(), c.y() - 7.5), -90 + (i - 2) * 42, 6.5, QColor(70, 170, 60));
}

void drawCarrot(QPainter& p, QPointF c)
{
    p.save();
    p.translate(c);
    // The leaves are placed in the turned frame, so they stay on the body's wide top end.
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
    const QPointF berries[] = {{-5, -4}, {0, -4.5}, {5, -4}, {-2.5, 0.5}, {2.5, 0.5}, {0, 5}, {-5, 4}, {5, 4}};
    for (const QPointF& b : berries) {
        p.setBrush(QColor(90, 40, 120));
        p.drawEllipse(c + b, 3.2, 3.2);
        p.setBrush(QColor(128, 60, 160));
        // A smaller, lighter disc shifted up-left over each dark berry gives it a highlight.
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
    // With no brush, the two stem curves are stroked only and not filled as a closed shape.
    p.setBrush(Qt::NoBrush);
    QPainterPath stems;
    stems.moveTo(c + QPointF(-5, 4));
    // Both stems end at (2, -10), where the leaf is attached.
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
    // The stalk is drawn first so that the florets cover its top.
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
    // Four curves run from the top dip at (0, -5) round the right side to the bottom dip at (0,
    // 8), then round the left and back, which gives the apple its notches.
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

} // namespace

QImage titleFrame(const QFont& titleFont)
{
    QImage img = blankFrame();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A faint rule above and below frames the lettering like a book's title page.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Half-pixel y values put each one-pixel line on a single pixel row instead of spreading it
    // across two.
    p.drawLine(QPointF(70, 40.5), QPointF(330, 40.5));
    p.drawLine(QPointF(70, 139.5), QPointF(330, 139.5));

    p.setFont(titleFont);
    p.setPen(Qt::white);
    // The 104-pixel text box runs from 38 to 142, just past both rules, so the word is centred on
    // their midline at 90.
    p.drawText(QRectF(0, 38, FrameWidth, 104), Qt::AlignCenter, QStringLiteral("Zelmora"));

    // Small ornaments on the rules.
    drawLeaf(p, QPointF(200, 40.5), -160, 9, QColor(70, 170, 60));
    // This leaf mirrors the first one about the vertical line through x = 200. Both leaves are
    // drawn after the text so they sit over the rule, and the red dot covers the point where they
    // meet.
    drawLeaf(p, QPointF(200, 40.5), -20, 9, QColor(70, 170, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 46, 40));
    p.drawEllipse(QPointF(200, 40.5), 3, 3);

    const MotifFn motifs[] = {drawTomato,   drawCarrot,   drawGrapes,   drawLemon,
                              drawEggplant, drawCherries, drawBroccoli, drawApple};
    const int n = int(std::size(motifs));
    for (int i = 0; i < n; ++i)
        motifs[i](p, QPointF(88 + i * (224.0 / (n - 1)), 172));
    return img;
}

} // namespace assetgen
