/*
 * Centres a window on its screen by its outer frame, then keeps it centred until a window manager
 * has added that frame. centreOnScreen centres at once with the size known now and attaches one
 * FrameWatch as a child of the window. The watch re-centres on the first event that shows the
 * frame, then removes itself.
 */
#include "screencentre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace
{

void centreNow(QWidget* window)
{
    const QWidget* parent = window->parentWidget();
    // The parent's screen comes first, so a child window opens on its owner's screen; with no
    // screen found at all the window is not moved.
    const QScreen* screen = parent ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    // For a 1920-wide screen and a 801-wide frame, (1920 − 801) / 2 = 559.5 floors to 559; a frame
    // wider than the screen gives a negative offset.
    window->move(area.x() + int(std::floor((area.width() - outer.width()) / 2.0)),
                 area.y() + int(std::floor((area.height() - outer.height()) / 2.0)));
}

// Centres the window again when its frame first differs from its client area, then goes.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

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
    // A second call on the same window adds no second watch.
    if (!window->findChild<FrameWatch*>(QString(), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
}
