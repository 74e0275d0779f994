/*
 * Replays icon drawing calls on one of two targets. Given an image and its pixel size, a QPainter
 * fills boxes, polygons and ellipses scaled from the 32-unit grid. Given a string, the same calls
 * append SVG elements in grid units. Every public method checks svg_ first and returns after the
 * SVG branch, so one painter never writes to both targets. In image mode the painter is active
 * from construction until destruction, so callers destroy it before reading the image.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace assetgen
{

// Icons: 16 colours, drawn for 32 × 32 and scaled for 16 × 16.
inline const std::array<QRgb, 16> Vga = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};
// The enumerators follow Vga's order, so each value is its colour's index, which vc relies on.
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

inline QColor vc(Vc c)
{
    return QColor(Vga[c]);
}

// Fills and outlines on the 32-pixel grid; the 16-pixel icon runs the same strokes at half scale.
// Up to 64 pixels a line is one pixel wide; larger pictures thicken it with the scale, so they
// look like the 32-pixel icon enlarged. Given a text instead of a picture, the same strokes are
// written as SVG elements on a 32-unit canvas, the pixels' centres where the picture has them.
class IconPainter
{
public:
    IconPainter(QImage& img, int size) : p_(&img), s_(size / 32.0), lw_(size > 64 ? int(s_) : 1) {}
    explicit IconPainter(QString* svg) : s_(1), lw_(1), svg_(svg) {}
    void rect(double x, double y, double w, double h, Vc fill, int outline = -1)
    {
        if (svg_) {
            svgRect(x, y, w, h, fill);
            // The outline moves half a unit inwards and shrinks by one, so a one-unit stroke
            // covers exactly the rectangle's edge pixels.
            if (outline >= 0)
                *svg_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                                        "stroke=\"%5\"/>\n")
                             .arg(x + 0.5)
                             .arg(y + 0.5)
                             .arg(w - 1)
                             .arg(h - 1)
                             .arg(vc(Vc(outline)).name());
            return;
        }
        const QRect r = box(x, y, w, h);
        p_.fillRect(r, vc(fill));
        if (outline >= 0)
            frame(r, Vc(outline));
    }
    void hline(double x, double y, double w, Vc c)
    {
        if (svg_)
            return svgRect(x, y, w, 1, c);
        // A height of lw_/s_ grid units comes out as lw_ pixels. At size 16 that is 2 units, which
        // box turns into one pixel.
        p_.fillRect(box(x, y, w, lw_ / s_), vc(c));
    }
    void vline(double x, double y, double h, Vc c)
    {
        if (svg_)
            return svgRect(x, y, 1, h, c);
        p_.fillRect(box(x, y, lw_ / s_, h), vc(c));
    }
    void polygon(std::initializer_list<QPointF> pts, Vc fill, int outline = -1)
    {
        if (svg_) {
            QStringList points;
            for (const QPointF& pt : pts)
                points << QStringLiteral("%1,%2").arg(pt.x() + 0.5).arg(pt.y() + 0.5);
            *svg_ += QStringLiteral("<polygon points=\"%1\" fill=\"%2\"%3/>\n")
                         .arg(points.join(QLatin1Char(' ')), vc(fill).name(), svgStroke(outline));
            return;
        }
        QPolygonF poly;
        for (const QPointF& pt : pts)
            poly << pt * s_;
        p_.setPen(pen(outline));
        p_.setBrush(vc(fill));
        p_.drawPolygon(poly);
    }
    void ellipse(double x, double y, double w, double h, Vc fill, int outline = -1)
    {
        if (svg_) {
            *svg_ += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\"%6/>\n")
                         .arg(x + w / 2)
                         .arg(y + h / 2)
                         .arg((w - 1) / 2)
                         .arg((h - 1) / 2)
                         .arg(vc(fill).name(), svgStroke(outline));
            return;
        }
        p_.setPen(pen(outline));
        p_.setBrush(vc(fill));
        // The inset keeps a thick pen inside the shape's box, and the extra 1 taken off matches
        // the SVG radius of (w - 1) / 2.
        const double inset = (lw_ - 1) / 2.0;
        p_.drawEllipse(QRectF(x * s_ + inset, y * s_ + inset, w * s_ - 1 - 2 * inset, h * s_ - 1 - 2 * inset));
    }
    // True only below 32 pixels, where the drawings drop their fine details.
    bool small() const { return s_ < 1; }

private:
    void frame(const QRect& r, Vc c)
    {
        p_.fillRect(QRect(r.left(), r.top(), r.width(), lw_), vc(c));
        // QRect's bottom() is one short of top + height, hence the + 1. All four strips are lw_
        // thick and lie wholly inside r.
        p_.fillRect(QRect(r.left(), r.bottom() + 1 - lw_, r.width(), lw_), vc(c));
        p_.fillRect(QRect(r.left(), r.top(), lw_, r.height()), vc(c));
        p_.fillRect(QRect(r.right() + 1 - lw_, r.top(), lw_, r.height()), vc(c));
    }
    QPen pen(int outline) const
    {
        if (outline < 0)
            return Qt::NoPen;
        // Width 0 is Qt's cosmetic one-pixel pen, used for every size up to 64.
        return QPen(vc(Vc(outline)), lw_ > 1 ? lw_ : 0);
    }
    QRect box(double x, double y, double w, double h) const
    {
        // Each edge is floored on its own, so adjoining shapes meet without gaps. The max keeps
        // thin strokes visible at half scale: a one-unit line at y = 12 would get floor(6.5) -
        // floor(6) = 0 pixels.
        const int l = int(std::floor(x * s_)), t = int(std::floor(y * s_));
        return QRect(l, t, std::max(1, int(std::floor((x + w) * s_)) - l),
                     std::max(1, int(std::floor((y + h) * s_)) - t));
    }
    void svgRect(double x, double y, double w, double h, Vc fill)
    {
        *svg_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                     .arg(x)
                     .arg(y)
                     .arg(w)
                     .arg(h)
                     .arg(vc(fill).name());
    }
    static QString svgStroke(int outline)
    {
        return outline < 0 ? QString() : QStringLiteral(" stroke=\"%1\"").arg(vc(Vc(outline)).name());
    }
    // Active only when built on an image; in SVG mode it is never begun.
    QPainter p_;
    double s_;
    int lw_;
    // Non-null selects SVG mode; the string must outlive the painter.
    QString* svg_ = nullptr;
};

} // namespace assetgen
