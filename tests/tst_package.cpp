// The Debian package: tools/package makes it from this build, lintian finds no error in it,
// its fields are right, and unpacked into a throw-away root it holds the installed tree and
// its programs run from there.
#include "tests/storetestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace testsupport;

class TestPackage : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lintianFindsNoError();
    void fields_data();
    void fields();
    void unpackedTree_data();
    void unpackedTree();
    void programsRunUnpacked_data();
    void programsRunUnpacked();

private:
    // Runs a program; its exit status, with its standard output (and error, when merged) in output.
    static int run(const QString& program, const QStringList& args, QString* output, bool merged = true);
    QString deb_;
    QString root_;
};

int TestPackage::run(const QString& program, const QStringList& args, QString* output, bool merged)
{
    const ProgramResult r = runProgram(program, args, QProcessEnvironment::systemEnvironment(), {}, 600000,
                                       merged ? QProcess::MergedChannels : QProcess::SeparateChannels);
    *output = r.out;
    return r.status;
}

void TestPackage::initTestCase()
{
    QVERIFY(makeFolder());
    QString out;
    const ProgramResult package = runProgram(
        QStringLiteral(ZELMORA_SOURCE_DIR "/tools/package"),
        {QStringLiteral("--from-build"), QStringLiteral(ZELMORA_BUILD_DIR), QStringLiteral("--output"), dir_->path()},
        QProcessEnvironment::systemEnvironment(), {}, 600000);
    QVERIFY2(package.status == 0, qPrintable(package.err));
    deb_ = package.out.trimmed();
    QVERIFY2(QFileInfo(deb_).isFile(), qPrintable(deb_));
    QVERIFY(QFileInfo(deb_).fileName().startsWith(QStringLiteral("zelmora_" ZELMORA_VERSION "_")));

    root_ = path(QStringLiteral("root"));
    QCOMPARE(run(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb_, root_}, &out), 0);
}

void TestPackage::lintianFindsNoError()
{
    QString report;
    run(QStringLiteral("lintian"),
        {QStringLiteral("--no-cfg"), QStringLiteral("--fail-on"), QStringLiteral("none"), deb_}, &report);
    qInfo().noquote() << "lintian:" << (report.isEmpty() ? QStringLiteral("nothing to report") : report);
    static const QRegularExpression error(QStringLiteral("^E: .*$"), QRegularExpression::MultilineOption);
    QStringList errors;
    for (auto m = error.globalMatch(report); m.hasNext();)
        errors << m.next().captured();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(!report.contains(QLatin1String("Traceback")) && !report.contains(QLatin1String("internal error")),
             qPrintable(report));
}

void TestPackage::fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    // Depends come from the programs' own libraries, with the versions their symbols need.
    QTest::newRow("Depends: Qt Widgets") << "Depends"
                                         << "(^|, )libqt6widgets6 \\(>= 6[^)]*\\)";
    QTest::newRow("Depends: C++ library") << "Depends"
                                          << "(^|, )libstdc\\+\\+6 \\(>= ";
    QTest::newRow("Depends: Qt's Japanese texts") << "Depends"
                                                  << "(^|, )qt6-translations-l10n$";
    QTest::newRow("Recommends") << "Recommends"
                                << "^fcitx5-frontend-qt6 \\| ibus, fonts-noto-cjk \\| fonts-ipafont, qt6-wayland$";
    QTest::newRow("Version") << "Version"
                             << "^" ZELMORA_VERSION "$";
}

void TestPackage::fields()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    QString value;
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb_, field}, &value), 0);
    value = value.trimmed();
    QVERIFY2(value.contains(QRegularExpression(pattern)), qPrintable(value));
}

void TestPackage::unpackedTree_data()
{
    QTest::addColumn<QString>("relative");
    // Everything the install puts under the prefix, and Debian's own documents.
    const QStringList expected = QStringLiteral(ZELMORA_INSTALL_EXPECTED).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (QString e : expected) {
        if (e.startsWith(QLatin1String("share/man/")))
            e += QStringLiteral(".gz");
        QTest::newRow(qPrintable(e)) << QStringLiteral("usr/") + e;
    }
    QTest::newRow("copyright") << "usr/share/doc/zelmora/copyright";
    QTest::newRow("changelog") << "usr/share/doc/zelmora/changelog.gz";
}

void TestPackage::unpackedTree()
{
    QFETCH(QString, relative);
    const QFileInfo info(QDir(root_).filePath(relative));
    QVERIFY2(info.isFile(), qPrintable(relative));
    if (info.isSymLink())
        QVERIFY2(QFileInfo(info.symLinkTarget()).absolutePath().startsWith(root_ + QStringLiteral("/usr/lib/zelmora")),
                 qPrintable(info.symLinkTarget()));
}

void TestPackage::programsRunUnpacked_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("zelmora") << "zelmora";
    QTest::newRow("zelmora-backup") << "zelmora-backup";
    QTest::newRow("zlrtool") << "zlrtool";
}

void TestPackage::programsRunUnpacked()
{
    QFETCH(QString, command);
    QString out;
    QCOMPARE(
        run(QDir(root_).filePath(QStringLiteral("usr/bin/") + command), {QStringLiteral("--version")}, &out, false), 0);
    // Each answers under the name it was started by.
    QCOMPARE(out, command + QStringLiteral(" " ZELMORA_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
