#include "dialogs/titlewindow.h"

#include "assets/icons.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

ImageHolder::ImageHolder(QWidget* parent) : QLabel(parent)
{
    setScaledContents(false);
}

void ImageHolder::paintEvent(QPaintEvent*)
{
    if (!picture_ || picture_->isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), picture_->deviceIndependentSize().toSize()), *picture_);
}

void ImageHolder::setPicture(Picture picture)
{
    picture_ = std::move(picture);
    // QPixmap copies share their pixels, so the label draws the held object's data.
    setPixmap(picture_ ? *picture_ : QPixmap());
    resize(picture_ ? picture_->size() : QSize());
}

TitleWindow::TitleWindow(MainWindowFactory makeMainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), makeMainWindow_(std::move(makeMainWindow))
{
    setObjectName(QString::fromLatin1(objname::TitleWindow));
    // The window has no caption; a reader names it by this.
    setAccessibleName(QStringLiteral("タイトル画面"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    createImages();

    frameTimer_ = new QTimer(this);
    frameTimer_->setObjectName(QString::fromLatin1(objname::titleWindow::FrameTimer));
    frameTimer_->setInterval(FrameInterval);
    connect(frameTimer_, &QTimer::timeout, this, &TitleWindow::tick);

    // Creation: not started, the whole screen, the first frame held for two seconds.
    started_ = false;
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    setWindowState(Qt::WindowFullScreen);
    frameTimer_->setInterval(FirstInterval);
    frameTimer_->start();
}

// Every frame is decoded here, before the first tick; the animation only swaps pictures.
void TitleWindow::createImages()
{
    for (int k = 1; k <= FrameCount; ++k) {
        auto* holder = new ImageHolder(this);
        holder->setObjectName(QLatin1String(objname::titleWindow::ImagePrefix) + QString::number(k));
        holder->setPicture(std::make_shared<const QPixmap>(zelmora::titleFramePath(k)));
        holder->setVisible(k == 1);
        holders_[k - 1] = holder;
    }
    // The display stays at its place from the top left, whatever the screen's size.
    holders_[0]->move(platform::twipsToPixelsX(2640, this), platform::twipsToPixelsY(1800, this));
}

void TitleWindow::showFrame(int k)
{
    holders_[0]->setPicture(holders_[k - 1]->picture());
}

void TitleWindow::tick()
{
    if (!started_) {
        frameTimer_->stop();
        frameTimer_->setInterval(FrameInterval);
        started_ = true;
        showFrame(2);
        frameTimer_->start();
        return;
    }
    int onDisplay = 0;
    for (int k = 2; k <= FrameCount && onDisplay == 0; ++k)
        if (holders_[0]->picture() == holders_[k - 1]->picture())
            onDisplay = k;

    if (onDisplay >= 2 && onDisplay < FrameCount) {
        frameTimer_->stop();
        showFrame(onDisplay + 1);
        frameTimer_->start();
    } else if (onDisplay == FrameCount) {
        finish();
    } else {
        frameTimer_->stop();
        platform::messageBox(QStringLiteral("ｴﾗｰが起きました。"), platform::Exclamation, QStringLiteral("Zelmora"),
                             this);
        finish();
    }
}

// Shows the main window (created here, once) and takes the title window away.
void TitleWindow::finish()
{
    frameTimer_->stop();
    finished_ = true;
    if (!mainWindow_)
        mainWindow_ = makeMainWindow_();
    if (mainWindow_)
        mainWindow_->show();
    hide();
    deleteLater();
}

void TitleWindow::closeEvent(QCloseEvent* event)
{
    if (finished_)
        event->accept();
    else
        event->ignore();
}
