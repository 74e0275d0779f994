// `cmake --install` into a temporary prefix: the programs, what they need beside them,
// and their desktop entries with icons.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void expectedFiles_data();
    void expectedFiles();
    void desktopEntries();
    void installedEditorStarts();

private:
    QString path(const QString& relative) const { return prefix_.filePath(relative); }
    QTemporaryDir prefix_;
};

void TestInstall::initTestCase()
{
    QVERIFY(prefix_.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(ZELMORA_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(ZELMORA_BUILD_DIR), QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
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
    if (relative.startsWith(QLatin1String("bin/")) && !relative.contains(QLatin1Char('.')))
        QVERIFY(info.isExecutable());
}

void TestInstall::desktopEntries()
{
    const QDir apps(path(QStringLiteral("share/applications")));
    const QStringList entries = apps.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    QVERIFY(entries.contains(QStringLiteral("zelmora.desktop")));
    for (const QString& entry : entries) {
        QSettings desktop(apps.filePath(entry), QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QVERIFY(!desktop.value(QStringLiteral("Name")).toString().isEmpty());
        // The program the entry starts is installed, and so is its icon in both sizes.
        const QString exec = desktop.value(QStringLiteral("Exec")).toString().section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo(path(QStringLiteral("bin/") + exec)).isExecutable(), qPrintable(entry));
        const QString icon = desktop.value(QStringLiteral("Icon")).toString();
        for (int size : {16, 32}) {
            const QImage img(path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon)));
            QVERIFY2(img.size() == QSize(size, size), qPrintable(entry + QLatin1Char(' ') + QString::number(size)));
        }
    }
}

void TestInstall::installedEditorStarts()
{
    // Everything the editor shows at start is inside it: it runs from the bare prefix.
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(prefix_.path());
    editor.start(path(QStringLiteral("bin/zelmora")), {});
    QVERIFY(editor.waitForStarted());
    QVERIFY2(!editor.waitForFinished(1000), editor.readAllStandardError().constData());
    editor.kill();
    editor.waitForFinished();
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
