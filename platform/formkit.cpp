#include "platform/formkit.h"

#include "platform/twips.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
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

namespace
{

void centreNow(QWidget* window)
{
    const QWidget* parent = window->parentWidget();
    const QScreen* screen = parent ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.x() + int(std::floor((area.width() - outer.width()) / 2.0)),
                 area.y() + int(std::floor((area.height() - outer.height()) / 2.0)));
}

// Centres the window again when its frame first differs from its client area, then goes:
// a window manager gives a window its frame only after it is shown.
class FrameWatch : public QObject
{
public:
    static constexpr const char* kName = "zelmoraFrameWatch";

    explicit FrameWatch(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        if (window_->isVisible() && window_->frameGeometry().size() != window_->size()) {
            centreNow(window_);
            deleteLater();
            window_->removeEventFilter(this);
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void centreOnScreen(QWidget* window)
{
    centreNow(window);
    // FrameWatch has no meta-object of its own, so it is found by its name, not by its type.
    if (!window->findChild<QObject*>(QLatin1String(FrameWatch::kName), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
}

} // namespace platform
