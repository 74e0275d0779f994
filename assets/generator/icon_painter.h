#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRgb>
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
class IconPainter
{
public:
    IconPainter(QImage& img, int size) : p_(&img), s_(size / 32.0) {}
    void rect(double x, double y, double w, double h, Vc fill, int outline = -1)
    {
        const QRect r = box(x, y, w, h);
        p_.fillRect(r, vc(fill));
        if (outline >= 0)
            frame(r, Vc(outline));
    }
    void frame(const QRect& r, Vc c)
    {
        p_.fillRect(QRect(r.left(), r.top(), r.width(), 1), vc(c));
        p_.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), vc(c));
        p_.fillRect(QRect(r.left(), r.top(), 1, r.height()), vc(c));
        p_.fillRect(QRect(r.right(), r.top(), 1, r.height()), vc(c));
    }
    void hline(double x, double y, double w, Vc c) { p_.fillRect(box(x, y, w, 1 / s_), vc(c)); }
    void vline(double x, double y, double h, Vc c) { p_.fillRect(box(x, y, 1 / s_, h), vc(c)); }
    void polygon(std::initializer_list<QPointF> pts, Vc fill, int outline = -1)
    {
        QPolygonF poly;
        for (const QPointF& pt : pts)
            poly << pt * s_;
        p_.setPen(outline >= 0 ? QPen(vc(Vc(outline)), 0) : Qt::NoPen);
        p_.setBrush(vc(fill));
        p_.drawPolygon(poly);
    }
    void ellipse(double x, double y, double w, double h, Vc fill, int outline = -1)
    {
        p_.setPen(outline >= 0 ? QPen(vc(Vc(outline)), 0) : Qt::NoPen);
        p_.setBrush(vc(fill));
        p_.drawEllipse(QRectF(x * s_, y * s_, w * s_ - 1, h * s_ - 1));
    }
    bool small() const { return s_ < 1; }

private:
    QRect box(double x, double y, double w, double h) const
    {
        const int l = int(std::floor(x * s_)), t = int(std::floor(y * s_));
        return QRect(l, t, std::max(1, int(std::floor((x + w) * s_)) - l),
                     std::max(1, int(std::floor((y + h) * s_)) - t));
    }
    QPainter p_;
    double s_;
};

} // namespace assetgen
