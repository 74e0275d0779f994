// `cmake --install` into a temporary prefix: the programs, what they need beside them, their
// desktop entries with icons, the file types, the software-centre listing and the manual pages,
// each read by the desktop's own tools.
#include "tests/storetestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <cstdlib>

using namespace testsupport;

class TestInstall : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void expectedFiles_data();
    void expectedFiles();
    void desktopEntries();
    void fileTypes_data();
    void fileTypes();
    void softwareCentreListing();
    void manualPages_data();
    void manualPages();
    void installedEditorStarts();

private:
    // Runs a tool; its exit status, with what it printed in output.
    static int run(const QString& program, const QStringList& args, QString* output,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};

void TestInstall::initTestCase()
{
    // The folder is the installation's prefix.
    QVERIFY(makeFolder());
    const ProgramResult install = runProgram(
        QStringLiteral(ZELMORA_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(ZELMORA_BUILD_DIR), QStringLiteral("--prefix"), dir_->path()},
        QProcessEnvironment::systemEnvironment(), {}, 120000, QProcess::MergedChannels);
    QVERIFY2(install.status == 0, qPrintable(install.out));
    // The file-type lookups below see this prefix's types only, as a desktop with it on its path.
    qputenv("XDG_DATA_DIRS", path(QStringLiteral("share")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("no-user-data")).toLocal8Bit());
}

// The share of pixels two pictures of one size have alike: both transparent, or both opaque
// in nearly the same colour. Edges drawn smooth and drawn in pixels differ; the rest must not.
static double shareOfAlikePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 alike = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const bool opaque = qAlpha(p) >= 128;
            if (opaque != (qAlpha(q) >= 128))
                continue;
            if (!opaque || (std::abs(qRed(p) - qRed(q)) < 48 && std::abs(qGreen(p) - qGreen(q)) < 48 &&
                            std::abs(qBlue(p) - qBlue(q)) < 48))
                ++alike;
        }
    return double(alike) / (qint64(x.width()) * x.height());
}

int TestInstall::run(const QString& program, const QStringList& args, QString* output, const QProcessEnvironment& env)
{
    const ProgramResult r = runProgram(program, args, env, {}, 60000, QProcess::MergedChannels);
    *output = r.out;
    return r.status;
}

void TestInstall::expectedFiles_data()
{
    QTest::addColumn<QString>("relative");
    const QStringList expected = QStringLiteral(ZELMORA_INSTALL_EXPECTED).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QVERIFY(expected.contains(QStringLiteral("bin/zelmora")));
    for (const QString& e : expected)
        QTest::newRow(qPrintable(e)) << e;
}

void TestInstall::expectedFiles()
{
    QFETCH(QString, relative);
    const QFileInfo info(path(relative));
    QVERIFY2(info.isFile(), qPrintable(relative));
    // The programs: the only files without a dot in their names.
    if (!info.fileName().contains(QLatin1Char('.')))
        QVERIFY(info.isExecutable());
    // bin/ holds links to the programs in their private folder.
    if (relative.startsWith(QLatin1String("bin/")))
        QCOMPARE(QFileInfo(info.canonicalFilePath()).dir(), QDir(path(QStringLiteral("lib/zelmora"))));
}

void TestInstall::desktopEntries()
{
    const QDir apps(path(QStringLiteral("share/applications")));
    const QStringList entries = apps.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    QCOMPARE(entries, QStringList({QStringLiteral("zelmora-backup.desktop"), QStringLiteral("zelmora.desktop")}));
    for (const QString& entry : entries) {
        QString report;
        QVERIFY2(run(QStringLiteral("desktop-file-validate"), {apps.filePath(entry)}, &report) == 0 && report.isEmpty(),
                 qPrintable(entry + QLatin1Char(' ') + report));
        QSettings desktop(apps.filePath(entry), QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QVERIFY(!desktop.value(QStringLiteral("Name")).toString().isEmpty());
        // The program the entry starts is installed, and so is its icon in both sizes.
        const QString exec = desktop.value(QStringLiteral("Exec")).toString().section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo(path(QStringLiteral("bin/") + exec)).isExecutable(), qPrintable(entry));
        const QString icon = desktop.value(QStringLiteral("Icon")).toString();
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QImage img(path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon)));
            QVERIFY2(img.size() == QSize(size, size), qPrintable(entry + QLatin1Char(' ') + QString::number(size)));
        }
        // The scalable picture, drawn by the desktop's SVG renderer, is the 256-pixel one.
        const QString drawn = path(icon + QStringLiteral("-drawn.png"));
        QString drawing;
        QVERIFY2(run(QStringLiteral("rsvg-convert"),
                     {QStringLiteral("-w"), QStringLiteral("256"), QStringLiteral("-h"), QStringLiteral("256"),
                      QStringLiteral("-o"), drawn,
                      path(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))},
                     &drawing) == 0,
                 qPrintable(entry + QLatin1Char(' ') + drawing));
        QCOMPARE(shareOfAlikePixels(QImage(drawn),
                                    QImage(path(QStringLiteral("share/icons/hicolor/256x256/apps/%1.png").arg(icon)))) >
                     0.9,
                 true);
    }
    // A double-click on a recipe or backup file starts the editor with that file.
    QFile editor(apps.filePath(QStringLiteral("zelmora.desktop")));
    QVERIFY(editor.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray entry = editor.readAll();
    QVERIFY(entry.contains("\nExec=zelmora %f\n"));
    QVERIFY(entry.contains("\nMimeType=application/x-zelmora-recipe;application/x-zelmora-backup;\n"));
    // The install refreshed the desktop's list of which program opens which type.
    QFile list(apps.filePath(QStringLiteral("mimeinfo.cache")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QString cache = QString::fromUtf8(list.readAll());
    QVERIFY(cache.contains(QStringLiteral("application/x-zelmora-recipe=zelmora.desktop;")));
    QVERIFY(cache.contains(QStringLiteral("application/x-zelmora-backup=zelmora.desktop;")));
}

void TestInstall::fileTypes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese");
    QTest::newRow("recipe file") << "家族のレシピ.zlr"
                                 << "application/x-zelmora-recipe"
                                 << "Zelmora recipe file"
                                 << "ゼルモラ レシピファイル";
    QTest::newRow("backup file") << "recipes.ZLB"
                                 << "application/x-zelmora-backup"
                                 << "Zelmora backup file"
                                 << "ゼルモラ バックアップファイル";
}

void TestInstall::fileTypes()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    // The installed database (refreshed by the install) and the installed type file agree.
    QVERIFY(QFileInfo::exists(path(QStringLiteral("share/mime/mime.cache"))));
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    QCOMPARE(mime.name(), type);
    QLocale::setDefault(QLocale(QLocale::English));
    QCOMPARE(mime.comment(), english);
    QLocale::setDefault(QLocale(QLocale::Japanese));
    QCOMPARE(mime.comment(), japanese);
    QLocale::setDefault(QLocale::system());
    for (int size : {16, 32}) {
        const QImage img(
            path(QStringLiteral("share/icons/hicolor/%1x%1/mimetypes/%2.png").arg(size).arg(mime.iconName())));
        QCOMPARE(img.size(), QSize(size, size));
    }
}

void TestInstall::softwareCentreListing()
{
    const QStringList files =
        QDir(path(QStringLiteral("share/metainfo"))).entryList({QStringLiteral("*.metainfo.xml")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QString report;
    const QString file = path(QStringLiteral("share/metainfo/") + files.constFirst());
    // Checked with the network, as a software centre fetches what it names: every address it
    // gives must answer, so with no project site it gives none.
    QVERIFY2(run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), file}, &report) == 0, qPrintable(report));
    // It names the entry that starts the editor.
    QFile xml(file);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QVERIFY(xml.readAll().contains("<launchable type=\"desktop-id\">zelmora.desktop</launchable>"));
}

void TestInstall::manualPages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    for (const char* page : {"zelmora", "zelmora-backup", "zlrtool"}) {
        QTest::newRow(qPrintable(QStringLiteral("en %1").arg(page))) << "en" << page << "NAME";
        QTest::newRow(qPrintable(QStringLiteral("ja %1").arg(page))) << "ja" << page << "名前";
    }
}

void TestInstall::manualPages()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    // man finds the page for each installed command in the prefix, in each language.
    QVERIFY(QFileInfo(path(QStringLiteral("bin/") + page)).isExecutable());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANPATH"), path(QStringLiteral("share/man")));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QString found;
    QCOMPARE(run(QStringLiteral("man"), {QStringLiteral("-L"), language, QStringLiteral("-w"), page}, &found, env), 0);
    const QString dir = language == QLatin1String("en") ? QStringLiteral("man1") : language + QStringLiteral("/man1");
    QCOMPARE(found.trimmed(), path(QStringLiteral("share/man/%1/%2.1").arg(dir, page)));

    // It renders with its headings, and groff finds nothing wrong in it. Japanese lines have
    // no spaces to break at, which groff can only mention.
    QString text;
    QCOMPARE(run(QStringLiteral("man"),
                 {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                  found.trimmed()},
                 &text, env),
             0);
    QVERIFY2(text.contains(QLatin1Char('\n') + heading + QLatin1Char('\n')), qPrintable(text));
    QVERIFY2(text.contains(page.toUpper() + QStringLiteral("(1)")), qPrintable(text));
    // Japanese is written without spaces: where a source line breaks between two Japanese
    // characters, the page shows none; a space shown between two is one the source has.
    if (language == QLatin1String("ja")) {
        QFile source(found.trimmed());
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(source.readAll());
        static const QRegularExpression spaced(
            QStringLiteral("([\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff5e}]) +"
                           "(?=([\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff5e}]))"));
        for (auto m = spaced.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch pair = m.next();
            const QString asWritten = pair.captured(1) + QLatin1Char(' ') + pair.captured(2);
            QVERIFY2(written.contains(asWritten), qPrintable(text.mid(pair.capturedStart() - 20, 50)));
        }
    }
    static const QRegularExpression groffMessage(QStringLiteral("^(troff|groff|man|mandoc|preconv)[:\\s].*$"),
                                                 QRegularExpression::MultilineOption);
    for (auto m = groffMessage.globalMatch(text); m.hasNext();) {
        const QString line = m.next().captured();
        QVERIFY2(language != QLatin1String("en") && (line.contains(QLatin1String("can't break line")) ||
                                                     line.contains(QLatin1String("cannot adjust line"))),
                 qPrintable(line));
    }
}

void TestInstall::installedEditorStarts()
{
    // Everything the editor shows at start is inside it: it runs from the bare prefix.
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(dir_->path());
    editor.start(path(QStringLiteral("bin/zelmora")), {});
    QVERIFY(editor.waitForStarted());
    QVERIFY2(!editor.waitForFinished(1000), editor.readAllStandardError().constData());
    editor.kill();
    editor.waitForFinished();
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
