// The Debian package: tools/package makes it from this build, lintian finds nothing in it,
// its fields are right, and unpacked into a throw-away root it holds the installed tree and
// its programs run from there: every command of zlrtool, and both windowed programs.
#include "tests/storetestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class TestPackage : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lintianFindsNothing();
    void fields_data();
    void fields();
    void unpackedTree_data();
    void unpackedTree();
    void programsRunUnpacked_data();
    void programsRunUnpacked();
    void zlrtoolCommandsRunUnpacked_data();
    void zlrtoolCommandsRunUnpacked();
    void windowedProgramsRunUnpacked_data();
    void windowedProgramsRunUnpacked();
    void editorShowsItsWindowUnpacked();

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

void TestPackage::lintianFindsNothing()
{
    QString report;
    run(QStringLiteral("lintian"),
        {QStringLiteral("--no-cfg"), QStringLiteral("--display-info"), QStringLiteral("--fail-on"),
         QStringLiteral("none"), deb_},
        &report);
    qInfo().noquote() << "lintian:" << (report.isEmpty() ? QStringLiteral("nothing to report") : report);
    // No error, warning or note, except the hardening notes: the test build is packaged, and
    // only tools/package's own build has Debian's hardening flags.
    static const QRegularExpression tag(QStringLiteral("^[EWI]: zelmora: (?!hardening-).*$"),
                                        QRegularExpression::MultilineOption);
    QStringList tags;
    for (auto m = tag.globalMatch(report); m.hasNext();)
        tags << m.next().captured();
    QVERIFY2(tags.isEmpty(), qPrintable(tags.join(QLatin1Char('\n'))));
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
    QTest::newRow("Depends: the character set detector of saved pages") << "Depends"
                                                                        << "(^|, )libuchardet0 \\(>= ";
    QTest::newRow("Depends: the reader of pages saved as one file") << "Depends"
                                                                    << "(^|, )libgmime-3\\.0-0 \\(>= ";
    QTest::newRow("Depends: Qt's Japanese texts") << "Depends"
                                                  << "(^|, )qt6-translations-l10n$";
    QTest::newRow("Depends: the dictionary of search words' readings") << "Depends"
                                                                       << "(^|, )mecab-ipadic-utf8, ";
    QTest::newRow("Depends: the QR code of the phone view's address") << "Depends"
                                                                      << "(^|, )libqrencode4 \\(>= ";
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

using Steps = QList<QStringList>;

void TestPackage::zlrtoolCommandsRunUnpacked_data()
{
    // Steps run in order in a folder holding recipes.zlr (料理1 to 料理3), recipe.json (an
    // export of 茶碗蒸し) and page.html (a saved page with a schema.org Recipe); "zlrtool" is the
    // unpacked program. Each ends with 0, and the last one's output holds the text. They run
    // under the locale named (LANG): English for C.UTF-8, Japanese for ja_JP.UTF-8, the
    // program's Japanese built into it.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lang");
    QTest::newRow("list") << Steps{{"zlrtool", "list", "recipes.zlr"}} << "\n2:料理2\n"
                          << "C.UTF-8";
    QTest::newRow("export json") << Steps{{"zlrtool", "export", "recipes.zlr"}} << "\"DishName\": \"料理2\""
                                 << "C.UTF-8";
    QTest::newRow("export csv") << Steps{{"zlrtool", "export", "recipes.zlr", "--format", "csv"}} << "\n2,料理2,"
                                << "C.UTF-8";
    QTest::newRow("import") << Steps{{"zlrtool", "import", "recipe.json", "new.zlr"}, {"zlrtool", "list", "new.zlr"}}
                            << "1:茶碗蒸し\n"
                            << "C.UTF-8";
    QTest::newRow("check") << Steps{{"zlrtool", "check", "recipes.zlr"}} << "3 recipes, no problems found"
                           << "C.UTF-8";
    QTest::newRow("find") << Steps{{"zlrtool", "find", "備考2", "recipes.zlr"}} << "2:料理2\n"
                          << "C.UTF-8";
    // The recipes hold 卵: found by its reading, through the installed table of spellings.
    QTest::newRow("find by reading") << Steps{{"zlrtool", "find", "たまご", "2個", "recipes.zlr"}} << "2:料理2\n"
                                     << "C.UTF-8";
    QTest::newRow("print") << Steps{{"zlrtool", "print", "recipes.zlr", "--recipes", "2", "--pdf", "out.pdf"},
                                    {"pdftotext", "out.pdf", "-"}}
                           << "料理2"
                           << "C.UTF-8";
    QTest::newRow("print cards") << Steps{{"zlrtool", "print", "recipes.zlr", "--layout", "card", "--pdf", "out.pdf"},
                                          {"pdfinfo", "out.pdf"}}
                                 << "Pages:           2"
                                 << "C.UTF-8";
    QTest::newRow("import-web") << Steps{{"zlrtool", "import-web", "page.html", "new.zlr"},
                                         {"zlrtool", "list", "new.zlr"}}
                                << "1:肉じゃが & ごはん\n"
                                << "C.UTF-8";
    QTest::newRow("check under ja") << Steps{{"zlrtool", "check", "recipes.zlr"}}
                                    << "recipes.zlr: レシピ 3 件、問題は見つかりませんでした\n"
                                    << "ja_JP.UTF-8";
    QTest::newRow("help under ja") << Steps{{"zlrtool", "--help"}} << "使い方: zlrtool コマンド [引数]\n"
                                   << "ja_JP.UTF-8";
    QTest::newRow("import-web under ja")
        << Steps{{"zlrtool", "import-web", "page.html", "new.zlr"}}
        << "レシピ 1 件を new.zlr にレシピ 1 として取り込みました。レシピは 1 件になりました\n"
        << "ja_JP.UTF-8";
}

void TestPackage::zlrtoolCommandsRunUnpacked()
{
    QFETCH(Steps, steps);
    QFETCH(QString, text);
    QFETCH(QString, lang);
    QTemporaryDir work(path(QStringLiteral("work-XXXXXX")));
    QVERIFY(work.isValid());
    QVERIFY(!writeRecipeFile(work.filePath(QStringLiteral("recipes.zlr")), 3).isEmpty());
    QFile json(work.filePath(QStringLiteral("recipe.json")));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(R"({"format": "zelmora-recipes", "version": 1, "recipes": [{"DishName": "茶碗蒸し"}]})");
    json.close();
    QVERIFY(QFile::copy(QStringLiteral(ZELMORA_SOURCE_DIR "/tests/recipeweb/single.html"),
                        work.filePath(QStringLiteral("page.html"))));

    ProgramResult r;
    for (QStringList step : steps) {
        QString program = step.takeFirst();
        if (program == QLatin1String("zlrtool"))
            program = QDir(root_).filePath(QStringLiteral("usr/bin/zlrtool"));
        r = runProgram(program, step, environmentWithLocale(lang), work.path());
        QVERIFY2(r.status == 0,
                 qPrintable(QStringLiteral("%1 %2: %3 %4")
                                .arg(program, step.join(QLatin1Char(' ')), QString::number(r.status), r.out + r.err)));
    }
    QVERIFY2(r.out.contains(text), qPrintable(r.out));
}

void TestPackage::windowedProgramsRunUnpacked_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("zelmora") << "zelmora";
    QTest::newRow("zelmora-backup") << "zelmora-backup";
}

void TestPackage::windowedProgramsRunUnpacked()
{
    // Started with no file, each shows its window and waits for the user: a missing library or
    // plugin would end it at once with an error.
    QFETCH(QString, command);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir_->path());
    program.start(QDir(root_).filePath(QStringLiteral("usr/bin/") + command), {});
    QVERIFY(program.waitForStarted());
    QVERIFY2(!program.waitForFinished(2000),
             qPrintable(QStringLiteral("ended with %1: %2")
                            .arg(QString::number(program.exitCode()), program.readAllStandardError())));
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

void TestPackage::editorShowsItsWindowUnpacked()
{
    // The start-up trace prints a line as the title window and then the main window are shown,
    // and ends the editor with 0 at the second.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELMORA_TRACE_STARTUP"), QStringLiteral("1"));
    const ProgramResult r =
        runProgram(QDir(root_).filePath(QStringLiteral("usr/bin/zelmora")), {}, env, dir_->path(), 60000);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    static const QRegularExpression shown(QStringLiteral("^shown \\S+ \\d+\n"), QRegularExpression::MultilineOption);
    QCOMPARE(r.out.count(shown), 2);
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
