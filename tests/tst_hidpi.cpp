// The main window, the full-text window and both backup windows drawn at scale 1, at scale 2
// and with a 144-dpi font (each in a process of its own, since both are read at start-up):
// every control's rectangle grows by the factor, and no label's text is cut at its edge in the
// screenshot.
#include "assets/icons.h"
#include "backup/backupwindow.h"
#include "backup/restorewindow.h"
#include "dialogs/fulltextwindow.h"
#include "dialogs/titlewindow.h"
#include "platform/objectnames.h"
#include "tests/editorfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextStream>
#include <cmath>

namespace
{

const char* const DumpFlag = "--dump";

// Writes id.png (the window as drawn, in device pixels), id-LabelN.png (each one-line label
// as drawn) and id.txt (one line per named control: class, object name, rectangle in device
// pixels, the label's text).
void dumpWindow(QWidget* window, const QString& id, const QDir& out)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("window %s not exposed", qPrintable(id));
    QCoreApplication::processEvents();
    const qreal dpr = window->devicePixelRatioF();
    window->grab().toImage().save(out.filePath(id + QStringLiteral(".png")));
    QFile file(out.filePath(id + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QTextStream text(&file);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        auto* label = qobject_cast<QLabel*>(w);
        const bool plainLine = label && !label->wordWrap() && !label->text().isEmpty();
        // Each label also alone, since boxes placed over a label's lower edge share its pixels.
        if (plainLine)
            w->grab().toImage().save(out.filePath(id + QLatin1Char('-') + w->objectName() + QStringLiteral(".png")));
        text << w->metaObject()->className() << '\t' << w->objectName() << '\t' << qRound(r.x() * dpr) << '\t'
             << qRound(r.y() * dpr) << '\t' << qRound(r.width() * dpr) << '\t' << qRound(r.height() * dpr) << '\t'
             << (plainLine ? label->text() : QString()) << '\n';
    }
}

int dump(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    testsupport::MessageRecorder messages;
    testsupport::FileDialogScript dialogs;
    const QString path = testsupport::writeRecipeFile(out.filePath(QStringLiteral("recipes.zlr")), 3);
    {
        MainWindow main;
        // Big enough for every control at both scales (it opens maximized on a desktop).
        main.setWindowState(Qt::WindowNoState);
        main.resize(720, 540);
        dialogs.replies << path;
        main.findChild<QAction*>(QString::fromLatin1(objname::editor::Open))->trigger();
        dumpWindow(&main, QStringLiteral("main"), out);
        // The full-text window with hits and their count.
        main.findChild<QAction*>(QString::fromLatin1(objname::editor::FullTextSearch))->trigger();
        auto* search = main.findChild<FullTextWindow*>();
        if (!search)
            qFatal("no full-text window");
        search->findChild<QLineEdit*>(QString::fromLatin1(objname::fullText::Query))->setText(QStringLiteral("料理"));
        if (!QTest::qWaitFor([search] { return !search->isSearching(); }))
            qFatal("search did not end");
        dumpWindow(search, QStringLiteral("fulltext"), out);
    }
    {
        BackupWindow backup;
        dumpWindow(&backup, QStringLiteral("backup"), out);
    }
    {
        RestoreWindow restore;
        restore.setAttribute(Qt::WA_DeleteOnClose, false);
        dumpWindow(&restore, QStringLiteral("restore"), out);
    }
    return 0;
}

struct Control {
    QString cls;
    QRect rect;
    QString text;
};

QMap<QString, Control> readControls(const QString& file)
{
    QMap<QString, Control> controls;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return controls;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList p = line.split(QLatin1Char('\t'));
        controls.insert(
            p.at(1), {p.at(0), QRect(p.at(2).toInt(), p.at(3).toInt(), p.at(4).toInt(), p.at(5).toInt()), p.value(6)});
    }
    return controls;
}

// The last column in which the picture differs from its background, or -1.
int inkRight(const QImage& image)
{
    const QRect area = image.rect();
    const QColor background = image.pixelColor(area.topLeft());
    int right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - background.lightness()) > 96)
                right = std::max(right, x);
        }
    return right;
}

} // namespace

class TestHiDpi : public QObject, public testsupport::TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scaled_data();
    void scaled();
    void titleFrameSmoothAtScaleTwo();

private:
    bool run(const QString& dir, const char* variable, const char* value);
};

bool TestHiDpi::run(const QString& dir, const char* variable, const char* value)
{
    QDir().mkpath(dir);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QString::fromLatin1(variable), QString::fromLatin1(value));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(DumpFlag), dir});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestHiDpi::initTestCase()
{
    makeFolder();
    QVERIFY(run(path(QStringLiteral("1")), "QT_SCALE_FACTOR", "1"));
    QVERIFY(run(path(QStringLiteral("scale2")), "QT_SCALE_FACTOR", "2"));
    QVERIFY(run(path(QStringLiteral("font144")), "QT_FONT_DPI", "144"));
}

void TestHiDpi::scaled_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("run");
    QTest::addColumn<double>("factor");
    for (const char* id : {"main", "fulltext", "backup", "restore"}) {
        QTest::addRow("%s scale 2", id) << QString::fromLatin1(id) << QStringLiteral("scale2") << 2.0;
        QTest::addRow("%s font 144 dpi", id) << QString::fromLatin1(id) << QStringLiteral("font144") << 1.5;
    }
}

void TestHiDpi::scaled()
{
    QFETCH(QString, window);
    QFETCH(QString, run);
    QFETCH(double, factor);
    const QString one = path(QStringLiteral("1/") + window);
    const QString two = path(run + QLatin1Char('/') + window);
    const QImage image1(one + QStringLiteral(".png"));
    const QImage image2(two + QStringLiteral(".png"));
    // Whole pixels: a scaled length may be rounded either way.
    auto near = [&](int scaled, int one, int slack) { return std::abs(scaled - qRound(one * factor)) <= slack; };
    QVERIFY(near(image2.width(), image1.width(), 1) && near(image2.height(), image1.height(), 1));

    const QMap<QString, Control> controls1 = readControls(one + QStringLiteral(".txt"));
    const QMap<QString, Control> controls2 = readControls(two + QStringLiteral(".txt"));
    QVERIFY(controls1.size() >= 5);
    QCOMPARE(controls2.keys(), controls1.keys());
    for (auto it = controls1.cbegin(); it != controls1.cend(); ++it) {
        const QRect r1 = it->rect;
        const QRect r2 = controls2.value(it.key()).rect;
        // The status bar's panels are laid out by the bar, to whole pixels at each scale.
        const int slack = (it.key().startsWith(QLatin1String("Panel")) ? 2 : 0) + (factor == 2.0 ? 0 : 1);
        QVERIFY2(near(r2.x(), r1.x(), slack) && near(r2.y(), r1.y(), slack) && near(r2.width(), r1.width(), slack) &&
                     near(r2.height(), r1.height(), slack),
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 at scale 1, %6,%7 %8x%9 scaled")
                                .arg(it.key())
                                .arg(r1.x())
                                .arg(r1.y())
                                .arg(r1.width())
                                .arg(r1.height())
                                .arg(r2.x())
                                .arg(r2.y())
                                .arg(r2.width())
                                .arg(r2.height())));
    }
    // A cut text runs into the label's last column; a whole one ends before it.
    for (const QString& base : {one, two}) {
        const QMap<QString, Control>& controls = base == one ? controls1 : controls2;
        for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
            if (it->cls != QLatin1String("QLabel") || it->text.isEmpty())
                continue;
            const QImage label(base + QLatin1Char('-') + it.key() + QStringLiteral(".png"));
            QCOMPARE(label.size(), it->rect.size());
            const int right = inkRight(label);
            QVERIFY2(right >= 0, qPrintable(it.key() + QStringLiteral(": no text drawn")));
            QVERIFY2(right < label.width() - 1, qPrintable(it.key() + QStringLiteral(": text cut at the right edge")));
        }
    }
}

// A title frame drawn on a scale-2 surface is smoothed: blends appear between its colours,
// where drawing it pixel by pixel would only repeat them.
void TestHiDpi::titleFrameSmoothAtScaleTwo()
{
    ImageHolder holder;
    holder.setPicture(std::make_shared<const QPixmap>(zelmora::titleFramePath(1)));
    QVERIFY(!holder.picture()->isNull());
    const QImage frame = holder.picture()->toImage();
    QPixmap surface(holder.size() * 2);
    surface.setDevicePixelRatio(2);
    surface.fill(Qt::black);
    holder.render(&surface);
    const QImage drawn = surface.toImage();
    QSet<QRgb> frameColours;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frameColours.insert(frame.pixel(x, y));
    int blends = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            blends += !frameColours.contains(drawn.pixel(x, y));
    QVERIFY2(blends > 100, qPrintable(QString::number(blends)));
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], DumpFlag) == 0)
        return dump(argc, argv);
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, 1, argv);
}

#include "tst_hidpi.moc"
