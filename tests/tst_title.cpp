// The title frames as files, and the title window's animation driven one tick at a time.
#include "assets/icons.h"
#include "dialogs/titlewindow.h"
#include "platform/objectnames.h"
#include "tests/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <memory>

using namespace testsupport;

namespace
{

QByteArray frameBytes(int k)
{
    QFile f(zelmora::titleFramePath(k));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// The colour of the palette entry at index i, as stored (blue, green, red, 0).
QRgb paletteColour(const QByteArray& b, int i)
{
    const auto* e = reinterpret_cast<const uchar*>(b.constData()) + 54 + i * 4;
    return qRgb(e[2], e[1], e[0]);
}

} // namespace

class TestTitle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void frameLayout_data();
    void frameLayout();
    void framesDiffer();
    void iconsAreDrawn();

    void creationState();
    void ticksPlayFramesInOrder();
    void eachChangeRestartsTheTimer();
    void noMatchingFrame_data();
    void noMatchingFrame();
    void noMatchThroughRealMessageBox();
    void inputDoesNotStopTheAnimation();

private:
    template <typename T> T* child(const char* name) const
    {
        T* w = title_->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    ImageHolder* image(int k) const
    {
        return child<ImageHolder>((objname::titleWindow::ImagePrefix + QByteArray::number(k)).constData());
    }
    QTimer* timer() const { return child<QTimer>(objname::titleWindow::FrameTimer); }
    void tick() { QVERIFY(QMetaObject::invokeMethod(title_.data(), "tick")); }
    // The number k of the holder whose very picture object is on display, or 0.
    int displayed() const
    {
        for (int k = 1; k <= TitleWindow::FrameCount; ++k)
            if (image(1)->picture() == holders_[k - 1])
                return k;
        return 0;
    }
    void playUntilFrame(int k);
    void verifyEnded();

    QPointer<TitleWindow> title_;
    std::unique_ptr<QWidget> mainWindow_;
    int created_ = 0;
    // The holders' pictures as created, before anything changes the display.
    QList<ImageHolder::Picture> holders_;
};

void TestTitle::init()
{
    created_ = 0;
    title_ = new TitleWindow([this]() -> QWidget* {
        ++created_;
        mainWindow_ = std::make_unique<QWidget>();
        mainWindow_->setObjectName(QString::fromLatin1(objname::MainWindow));
        return mainWindow_.get();
    });
    holders_.clear();
    for (int k = 1; k <= TitleWindow::FrameCount; ++k)
        holders_ << image(k)->picture();
    title_->show();
}

void TestTitle::cleanup()
{
    delete title_.data();
    mainWindow_.reset();
}

void TestTitle::frameLayout_data()
{
    QTest::addColumn<int>("k");
    for (int k = 1; k <= 9; ++k)
        QTest::addRow("frame %d", k) << k;
}

void TestTitle::frameLayout()
{
    QFETCH(int, k);
    const QByteArray b = frameBytes(k);
    QCOMPARE(b.size(), 91078);
    // File header.
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(le32(b, 2), 91078u);
    QCOMPARE(le16(b, 6), 0);
    QCOMPARE(le16(b, 8), 0);
    QCOMPARE(le32(b, 10), 1078u);
    // Information header: size, width, height (positive: bottom-up), planes, depth, no compression.
    QCOMPARE(le32(b, 14), 40u);
    QCOMPARE(le32(b, 18), 400u);
    QCOMPARE(le32(b, 22), 225u);
    QCOMPARE(le16(b, 26), 1);
    QCOMPARE(le16(b, 28), 8);
    for (int at = 30; at < 54; at += 4)
        QVERIFY2(le32(b, at) == 0, qPrintable(QStringLiteral("information header field at %1").arg(at)));
    for (int i = 0; i < 256; ++i)
        QVERIFY2(b[54 + i * 4 + 3] == 0, qPrintable(QStringLiteral("colour entry %1").arg(i)));

    // The pixels are read the way a standard reader reads them: row 0 of the picture is the
    // last row in the file.
    const QImage img = QImage::fromData(b, "BMP");
    QCOMPARE(img.size(), QSize(400, 225));
    const auto* pixels = reinterpret_cast<const uchar*>(b.constData()) + 1078;
    bool black = false, white = false, coloured = false, grey = false;
    for (int y = 0; y < 225; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb c = paletteColour(b, pixels[(224 - y) * 400 + x]);
            if (img.pixel(x, y) != c)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 decodes differently").arg(x).arg(y)));
            black |= c == qRgb(0, 0, 0);
            white |= c == qRgb(255, 255, 255);
            coloured |= qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
            grey |= c != qRgb(0, 0, 0) && c != qRgb(255, 255, 255);
        }
    }
    QVERIFY(black);
    QVERIFY(white);
    if (k == 1)
        QVERIFY2(coloured, "the title's fruit and vegetables are in colour");
    if (k >= 6)
        QVERIFY2(!grey, "only black and white from the gathering dots on");
}

void TestTitle::framesDiffer()
{
    for (int a = 1; a <= 9; ++a)
        for (int b = a + 1; b <= 9; ++b)
            QVERIFY2(frameBytes(a).mid(1078) != frameBytes(b).mid(1078),
                     qPrintable(QStringLiteral("frames %1 and %2 are the same").arg(a).arg(b)));
}

void TestTitle::iconsAreDrawn()
{
    using zelmora::IconId;
    for (IconId id :
         {IconId::Editor, IconId::Backup, IconId::Restore, IconId::Delete, IconId::Jump, IconId::RecordList}) {
        const QIcon icon = zelmora::windowIcon(id);
        const QList<QSize> sizes = icon.availableSizes();
        // 48 and 64 serve scaled screens.
        QCOMPARE(sizes, (QList<QSize>{{64, 64}, {48, 48}, {32, 32}, {16, 16}}));
        for (int size : {64, 48, 32, 16}) {
            const QImage img = icon.pixmap(size, size).toImage();
            QCOMPARE(img.size(), QSize(size, size));
            QSet<QRgb> colours;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (qAlpha(img.pixel(x, y)) == 255)
                        colours.insert(img.pixel(x, y));
            QVERIFY2(colours.size() >= 3 && colours.size() <= 16, qPrintable(QString::number(colours.size())));
        }
    }
}

void TestTitle::creationState()
{
    QCOMPARE(title_->objectName(), QString::fromLatin1(objname::TitleWindow));
    QVERIFY(!title_->Started());
    QVERIFY(timer()->isActive());
    QCOMPARE(timer()->interval(), 2000);
    QCOMPARE(created_, 0);

    const Qt::WindowFlags flags = title_->windowFlags();
    QVERIFY(flags & Qt::FramelessWindowHint);
    QCOMPARE(title_->windowType(), Qt::Tool); // kept out of the task bar
    QVERIFY(title_->windowState() & Qt::WindowFullScreen);
    QVERIFY(title_->windowIcon().isNull());
    QCOMPARE(title_->palette().color(QPalette::Window), QColor(Qt::black));

    // Every frame is decoded already, each in its own holder; only the display is seen.
    for (int k = 1; k <= 9; ++k) {
        QVERIFY(holders_[k - 1]);
        QCOMPARE(holders_[k - 1]->size(), QSize(400, 225));
        QCOMPARE(image(k)->isVisible(), k == 1);
    }
    QCOMPARE(displayed(), 1);
    // At 2640, 1800 twips from the top left, at the picture's own size.
    const QRect at = image(1)->geometry();
    QCOMPARE(at.topLeft(),
             QPoint(qRound(2640 * title_->logicalDpiX() / 1440.0), qRound(1800 * title_->logicalDpiY() / 1440.0)));
    QCOMPARE(at.size(), QSize(400, 225));
}

void TestTitle::playUntilFrame(int k)
{
    while (displayed() < k && title_)
        tick();
}

void TestTitle::verifyEnded()
{
    QCOMPARE(created_, 1);
    QVERIFY(mainWindow_->isVisible());
    QVERIFY(!title_->isVisible());
    QVERIFY(!timer()->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(title_.isNull());
}

void TestTitle::ticksPlayFramesInOrder()
{
    tick();
    QVERIFY(title_->Started());
    QCOMPARE(displayed(), 2);
    QCOMPARE(timer()->interval(), 100);
    QVERIFY(timer()->isActive());

    for (int k = 3; k <= 9; ++k) {
        tick();
        QCOMPARE(displayed(), k);
        QCOMPARE(image(1)->size(), QSize(400, 225));
        QCOMPARE(timer()->interval(), 100);
        QVERIFY(timer()->isActive());
        QCOMPARE(created_, 0); // never before the end
    }
    // The holders keep their own pictures; the display only borrowed them.
    for (int k = 2; k <= 9; ++k)
        QCOMPARE(image(k)->picture(), holders_[k - 1]);

    tick(); // frame 9 seen: the main window comes, the title goes, in this one tick
    verifyEnded();
}

void TestTitle::eachChangeRestartsTheTimer()
{
    tick();
    tick();
    // No events run while sleeping, so the timer cannot fire; a timer left running would now
    // be due, one restarted by the change has its whole period ahead.
    QTest::qSleep(80);
    tick();
    QCOMPARE(displayed(), 4);
    QVERIFY2(timer()->remainingTime() > 50, qPrintable(QString::number(timer()->remainingTime())));
}

void TestTitle::noMatchingFrame_data()
{
    QTest::addColumn<int>("fromFrame");
    QTest::addColumn<bool>("pixelCopy");
    // A copy of a frame has the same pixels but is another object: not a match.
    QTest::newRow("copy of frame 3") << 3 << true;
    QTest::newRow("copy of frame 9") << 9 << true;
    QTest::newRow("frame 1 itself") << 1 << false;
}

void TestTitle::noMatchingFrame()
{
    QFETCH(int, fromFrame);
    QFETCH(bool, pixelCopy);
    tick();
    image(1)->setPicture(pixelCopy ? std::make_shared<const QPixmap>(*holders_[fromFrame - 1])
                                   : holders_[fromFrame - 1]);

    QList<bool> timerRunning;
    QList<MessageRecorder::Shown> shown;
    platform::setMessageHook([&](const QString& text, int style, const QString& title) {
        shown.append({text, style, title});
        timerRunning << timer()->isActive();
        return int(platform::AnswerOk);
    });
    tick();
    platform::setMessageHook({});

    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("ｴﾗｰが起きました。"));
    QCOMPARE(shown[0].style, 48);
    QCOMPARE(shown[0].title, QStringLiteral("Zelmora"));
    QCOMPARE(timerRunning, QList<bool>{false}); // no tick while the message is open
    verifyEnded();
}

void TestTitle::noMatchThroughRealMessageBox()
{
    playUntilFrame(5);
    image(1)->setPicture(std::make_shared<const QPixmap>(*holders_[4]));
    QString text;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Zelmora"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(created_, 0); // the main window comes only after the message
        box->buttons().first()->click();
    });
    tick();
    QCOMPARE(text, QStringLiteral("ｴﾗｰが起きました。"));
    verifyEnded();
}

void TestTitle::inputDoesNotStopTheAnimation()
{
    tick();
    QTest::mouseClick(title_.data(), Qt::LeftButton);
    QTest::mouseDClick(image(1), Qt::LeftButton);
    QTest::keyClick(title_.data(), Qt::Key_Escape);
    QTest::keyClick(title_.data(), Qt::Key_Return);
    QTest::keyClick(title_.data(), Qt::Key_Space);
    QVERIFY(!title_->close()); // a close request from the desktop is refused too
    QVERIFY(title_->isVisible());
    QCOMPARE(displayed(), 2);
    QCOMPARE(created_, 0);
    QVERIFY(timer()->isActive());
    playUntilFrame(9);
    tick();
    verifyEnded();
}

QTEST_MAIN(TestTitle)
#include "tst_title.moc"
