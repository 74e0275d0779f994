#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QTimer;

// An image box that holds one picture object. Several boxes can hold the same object;
// picture() is compared by identity, never by its pixels.
class ImageHolder : public QLabel
{
    Q_OBJECT
public:
    using Picture = std::shared_ptr<const QPixmap>;
    explicit ImageHolder(QWidget* parent = nullptr);

    // Shows the picture at its own pixel size, unstretched.
    void setPicture(Picture picture);
    const Picture& picture() const { return picture_; }

protected:
    // Draws the picture over the box; on a scaled screen it is smoothed, not blown up by pixel.
    void paintEvent(QPaintEvent* event) override;

private:
    Picture picture_;
};

// The editor's start-up window: nine still frames on a black full screen, then the main
// window, which makeMainWindow creates (once, when the last frame has been seen).
class TitleWindow : public QWidget
{
    Q_OBJECT
public:
    using MainWindowFactory = std::function<QWidget*()>;
    explicit TitleWindow(MainWindowFactory makeMainWindow, QWidget* parent = nullptr);

    static constexpr int FrameCount = 9;
    static constexpr int FirstInterval = 2000;
    static constexpr int FrameInterval = 100;

    bool Started() const { return started_; }

protected:
    // The animation cannot be stopped: a close request from the desktop is refused.
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void tick();

private:
    void createImages();
    void showFrame(int k);
    void finish();

    MainWindowFactory makeMainWindow_;
    QPointer<QWidget> mainWindow_;
    // holders_[0] is Image1, the display; holders_[k - 1] keeps frame k.
    std::array<ImageHolder*, FrameCount> holders_{};
    QTimer* frameTimer_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
};
