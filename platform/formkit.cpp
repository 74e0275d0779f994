#include "formkit.h"

#include "twips.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <limits>

namespace platform
{

void place(QWidget* w, const char* name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(twipsRect(left, top, width, height, w));
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
              Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(align);
    place(l, name, left, top, width, height);
    return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(std::numeric_limits<int>::max());
    place(box, name, left, top, width, height);
    return box;
}

QPlainTextEdit* multiLineBox(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* box = new QPlainTextEdit(parent);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    place(box, name, left, top, width, height);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    place(b, name, left, top, width, height);
    return b;
}

QFrame* rule(QWidget* parent, const char* name, Qt::Orientation orientation, int left, int top, int width, int height)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, name, left, top, width, height);
    return line;
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->parentWidget() ? window->parentWidget()->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.x() + int(std::floor((area.width() - outer.width()) / 2.0)),
                 area.y() + int(std::floor((area.height() - outer.height()) / 2.0)));
}

} // namespace platform
