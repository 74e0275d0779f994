// The programs' command lines: --help and --version answered without a window system, usage
// errors with status 2, and a file named to the editor opened exactly as the Open command
// opens a chosen one.
#include "editor/filecommands.h"
#include "editor/messages.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "store/recipe_file.h"
#include "tests/editorfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>

using namespace testsupport;

// Each test gets a new editor from EditorFixture, set up by init and torn down by cleanup around
// every test function and data row. The fixture's folder dir_ holds the test files and is where
// the programs run.
class TestCommandLine : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    // Called once before the first test, unlike init and cleanup, which run around each one.
    void initTestCase() { zelmora::ignoreFileSizeSignal(); }
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void programAnswers_data();
    void programAnswers();
    void messagesFollowTheLocale_data();
    void messagesFollowTheLocale();
    void namedFileOpensAsOpenDoes_data();
    void namedFileOpensAsOpenDoes();
    void editorOpensNamedFile();
    void zlrtoolHandsPagesCommandsOver();

private:
    // What a window shows after a file is opened. The defaulted == compares all five members, so
    // QCOMPARE tells two openings apart by any of them.
    struct Seen {
        QString page, name, path, remembered;
        QStringList messages;
        bool operator==(const Seen&) const = default;
    };
    // The window is built last, after both recorders exist, so its dialogs are hooked from the
    // first one.
    void freshWindow()
    {
        // Each recorder hooks the dialogs while alive: the old ones go before the new come.
        window_.reset();
        dialogs_.reset();
        messages_.reset();
        messages_ = std::make_unique<MessageRecorder>();
        dialogs_ = std::make_unique<FileDialogScript>();
        window_ = std::make_unique<MainWindow>();
        window_->show();
    }
    Seen seen() const
    {
        // remembered is the common dialog's file name, so an opening must also leave the dialog on
        // the same name.
        return {page(), name(), child<QLabel>(objname::editor::PathPanel)->text(), window_->CommonDialog1()->fileName(),
                messages_->texts()};
    }
};

namespace
{

QString program(const QString& name)
{
    // ZELMORA_BIN_DIR is set when compiling, so the tests run the programs just built.
    return QStringLiteral(ZELMORA_BIN_DIR "/") + name;
}

} // namespace

void TestCommandLine::programAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    // Help, version and a refused command line must not need a display: those rows run with
    // none at all.
    QTest::addColumn<bool>("display");
    // The exit code: 0 for help and version, 2 for every usage error.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString version = QStringLiteral(ZELMORA_VERSION);
    // Appended to every usage error with %1 as the program's name. Its leading newline ends the
    // error line.
    const QString hint = QStringLiteral("\n「%1 --help」で使い方を表示します。\n");

    QTest::newRow("editor --help") << "zelmora" << QStringList{"--help"} << false << 0 << "使い方: zelmora [ファイル]\n"
                                   << "";
    // -h after a file name is still honoured: help is given, status is 0, and the file is neither
    // opened nor created.
    QTest::newRow("editor -h after a file")
        << "zelmora" << QStringList{"a.zlr", "-h"} << false << 0 << "使い方: zelmora [ファイル]\n"
        << "";
    QTest::newRow("editor --version") << "zelmora" << QStringList{"--version"} << false << 0
                                      << "zelmora " + version + "\n"
                                      << "";
    QTest::newRow("backup --help") << "backup" << QStringList{"--help"} << false << 0 << "使い方: backup\n"
                                   << "";
    QTest::newRow("backup --version") << "backup" << QStringList{"--version"} << false << 0
                                      << "backup " + version + "\n"
                                      << "";
    QTest::newRow("zlrtool --version") << "zlrtool" << QStringList{"--version"} << false << 0
                                       << "zlrtool " + version + "\n"
                                       << "";
    QTest::newRow("editor unknown option") << "zelmora" << QStringList{"--bogus"} << false << 2 << ""
                                           << "zelmora: 不明なオプションです: --bogus" + hint.arg("zelmora");
    QTest::newRow("editor two files") << "zelmora" << QStringList{"a.zlr", "b.zlr"} << false << 2 << ""
                                      << "zelmora: 開けるファイルは 1 つだけです: b.zlr" + hint.arg("zelmora");
    // -- ends the options, so the --help after it counts as a second file name.
    QTest::newRow("editor option after --") << "zelmora" << QStringList{"--", "a.zlr", "--help"} << false << 2 << ""
                                            << "zelmora: 開けるファイルは 1 つだけです: --help" + hint.arg("zelmora");
    QTest::newRow("backup takes no file") << "backup" << QStringList{"a.zlr"} << false << 2 << ""
                                          << "backup: ファイルは指定できません: a.zlr" + hint.arg("backup");
    QTest::newRow("backup unknown option") << "backup" << QStringList{"-x"} << false << 2 << ""
                                           << "backup: 不明なオプションです: -x" + hint.arg("backup");
    // The toolkit's own options, with their values, are no files and no unknown options.
    QTest::newRow("editor toolkit options")
        << "zelmora" << QStringList{"-style", "Fusion", "--reverse", "-stylesheet=x.qss", "a.zlr", "b.zlr"} << false
        << 2 << ""
        << "zelmora: 開けるファイルは 1 つだけです: b.zlr" + hint.arg("zelmora");
    // In the row above, -style takes Fusion and -stylesheet carries its value after =, so b.zlr is
    // the first extra name. Here -platform takes offscreen, leaving --bogus as the only unknown
    // option.
    QTest::newRow("backup toolkit options")
        << "backup" << QStringList{"-platform", "offscreen", "--bogus"} << false << 2 << ""
        << "backup: 不明なオプションです: --bogus" + hint.arg("backup");
}

void TestCommandLine::programAnswers()
{
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The rows' texts are the Japanese ones; messagesFollowTheLocale has the English.
    QProcessEnvironment env = environmentWithoutDisplay();
    env.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    // No row sets display, so every row runs with no display at all. A row with it set would get
    // the offscreen platform.
    if (display) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_->path()); // else Qt warns on standard error
    }
    const ProgramResult r = runProgram(program(name), args, env, dir_->path(), 20000);
    // Standard error is compared whole. Standard output is checked only by its start and a final
    // newline, so help may grow below the first lines.
    QCOMPARE(r.err, err);
    QCOMPARE(r.status, status);
    if (out.isEmpty())
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    else
        QVERIFY2(r.out.startsWith(out) && r.out.endsWith(QLatin1Char('\n')), qPrintable(r.out));
    // No file named on a rejected command line is created.
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("a.zlr"))));
}

void TestCommandLine::messagesFollowTheLocale_data()
{
    // What the windowed programs say on the command line (help, usage errors) is wholly
    // Japanese under a Japanese locale (LC_ALL, else LC_MESSAGES, else LANG) and wholly English
    // under any other; their windows stay Japanese. said is the start of what they write.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("locale"); // variables set over LANG=C.UTF-8
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("japanese");
    // Single-variable settings, each a NAME=value pair split below at its first =.
    const QStringList ja{"LANG=ja_JP.UTF-8"}, c{"LANG=C.UTF-8"}, en{"LANG=en_US.UTF-8"};
    const QStringList help{"--help"};
    const QString editorJa =
        QStringLiteral("使い方: zelmora [ファイル]\n\nゼルモラ（レシピ帳）のエディターを起動します。");
    const QString editorEn =
        QStringLiteral("Usage: zelmora [FILE]\n\nStarts the editor of Zelmora, the recipe keeper.");
    const QString backupJa = QStringLiteral("使い方: backup\n\nゼルモラのバックアップツールを起動します。");
    const QString backupEn = QStringLiteral("Usage: backup\n\nStarts Zelmora's backup tool.");
    QTest::newRow("editor --help, ja") << "zelmora" << help << ja << 0 << editorJa << true;
    QTest::newRow("editor --help, C") << "zelmora" << help << c << 0 << editorEn << false;
    QTest::newRow("editor --help, en_US") << "zelmora" << help << en << 0 << editorEn << false;
    // LC_ALL wins over LANG, so the text is English although LANG is Japanese.
    QTest::newRow("editor --help, LC_ALL=C over LANG=ja")
        << "zelmora" << help << QStringList{"LANG=ja_JP.UTF-8", "LC_ALL=C.UTF-8"} << 0 << editorEn << false;
    QTest::newRow("backup --help, ja") << "backup" << help << ja << 0 << backupJa << true;
    QTest::newRow("backup --help, C") << "backup" << help << c << 0 << backupEn << false;
    // LC_MESSAGES wins over LANG.
    QTest::newRow("backup --help, LC_MESSAGES=ja over LANG=en")
        << "backup" << help << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"} << 0 << backupJa << true;
    QTest::newRow("backup --help, LC_ALL=ja over LANG=C")
        << "backup" << help << QStringList{"LANG=C.UTF-8", "LC_ALL=ja_JP.UTF-8"} << 0 << backupJa << true;
    // Usage errors follow the locale as help does, the hint line included.
    QTest::newRow("editor unknown option, C")
        << "zelmora" << QStringList{"--bogus"} << c << 2
        << "zelmora: unknown option: --bogus\nRun \"zelmora --help\" for the usage.\n"
        << false;
    QTest::newRow("editor two files, C") << "zelmora" << QStringList{"a.zlr", "b.zlr"} << c << 2
                                         << "zelmora: only one file can be opened: b.zlr\nRun \"zelmora --help\" "
                                            "for the usage.\n"
                                         << false;
    QTest::newRow("backup takes no file, C") << "backup" << QStringList{"a.zlr"} << en << 2
                                             << "backup: takes no file: a.zlr\nRun \"backup --help\" for the usage.\n"
                                             << false;
    QTest::newRow("backup takes no file, ja")
        << "backup" << QStringList{"a.zlr"} << ja << 2
        << "backup: ファイルは指定できません: a.zlr\n「backup --help」で使い方を表示します。\n"
        << true;
}

void TestCommandLine::messagesFollowTheLocale()
{
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QFETCH(QStringList, locale);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(bool, japanese);
    QProcessEnvironment env = environmentWithoutDisplay();
    for (const QString& setting : locale)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    const ProgramResult r = runProgram(program(name), args, env, dir_->path(), 20000);
    QCOMPARE(r.status, status);
    // Help goes to standard output with status 0 and errors go to standard error; the other stream
    // must stay empty.
    const QString text = status == 0 ? r.out : r.err;
    QVERIFY2((status == 0 ? r.err : r.out).isEmpty(), qPrintable(r.out + r.err));
    QVERIFY2(text.startsWith(said), qPrintable(text));
    if (japanese) {
        // No English sentence left: three lower-case Latin words in a row.
        static const QRegularExpression english(QStringLiteral("\\b[a-z]{2,} [a-z]{2,} [a-z]{2,}\\b"));
        // On failure, the message shows the first English run found.
        QVERIFY2(!text.contains(english), qPrintable(english.match(text).captured()));
    } else {
        // No Japanese but the window's own names, quoted in 「」.
        QString outside = text;
        // Quoted window names are cut out first, so only the program's own wording is checked. The
        // ranges are the hiragana, katakana and unified ideograph blocks.
        outside.remove(QRegularExpression(QStringLiteral("「[^」]*」")));
        QVERIFY2(!outside.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))),
                 qPrintable(text));
    }
}

void TestCommandLine::namedFileOpensAsOpenDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("recipe file") << "recipes.zlr";
    QTest::newRow("backup file") << "recipes.zlb";
    QTest::newRow("file in use") << "held.zlr";
    // A name that does not exist is taken as a new file, as the file dialog does.
    QTest::newRow("missing name: a new file, as in the dialog") << "new.zlr";
    QTest::newRow("a folder") << "folder";
}

void TestCommandLine::namedFileOpensAsOpenDoes()
{
    QFETCH(QString, file);
    // Every row builds all three files and the folder, so each row sees the same folder whichever
    // entry it opens.
    fixture(3, "recipes.zlr");
    fixture(2, "recipes.zlb");
    fixture(1, "held.zlr");
    QDir(dir_->path()).mkdir(QStringLiteral("folder"));
    // Opened here and kept open to the end of the test, so held.zlr is held by another holder
    // through both openings.
    zelmora::RecipeFile holder;
    QVERIFY(holder.open(dir_->filePath(QStringLiteral("held.zlr"))));
    const QString path = dir_->filePath(file);

    // The same file through the Open command and from the command line, each in a new window.
    open(path);
    const Seen byOpen = seen();
    // The file is closed so the second window can open it. The new.zlr made by the first opening
    // of the missing name is removed, so the second opening starts from the same state; remove
    // just fails when there is none.
    window_->session().store().CloseRecipeFile();
    QFile::remove(dir_->filePath(QStringLiteral("new.zlr")));
    freshWindow();
    window_->files().openNamed(path);
    // Both openings must leave every part of Seen the same, messages included.
    QCOMPARE(seen(), byOpen);
    if (file.startsWith(QLatin1String("recipes.")))
        QCOMPARE(window_->session().CurrentRecord(), 1);
    if (file == QLatin1String("held.zlr"))
        QVERIFY(messages_->texts().contains(msg::InUse));
}

void TestCommandLine::editorOpensNamedFile()
{
    // The real editor, started with a file name relative to its working folder: once the
    // title is over it has the file open.
    const QString path = fixture(2);
    // The editor runs as its own process with the offscreen platform and the test folder as
    // working folder, so the relative name resolves there.
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(dir_->path());
    editor.start(program(QStringLiteral("zelmora")), {QStringLiteral("recipes.zlr")});
    QVERIFY(editor.waitForStarted());
    // Looked up among the editor's open files, so the test never takes the lock itself.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(editor.processId());
    auto holdsFile = [&] {
        // Each entry in /proc/<pid>/fd is a link to what a descriptor refers to. System also lists
        // links whose target is not a regular file. Each target is compared with the file's
        // canonical path.
        const QFileInfoList entries = QDir(fds).entryInfoList(QDir::Files | QDir::System);
        for (const QFileInfo& fd : entries)
            if (fd.symLinkTarget() == QFileInfo(path).canonicalFilePath())
                return true;
        return false;
    };
    // Polls, running the event loop, until the editor holds the file or 20 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(holdsFile(), 20000);
    // The editor must still be running then, not have quit after opening.
    QCOMPARE(editor.state(), QProcess::Running);
    // Killed and waited for, so no editor outlives the test.
    editor.kill();
    editor.waitForFinished();
}

void TestCommandLine::zlrtoolHandsPagesCommandsOver()
{
    // zlrtool runs import-web and print in zlrtool-pages beside it, with the same arguments,
    // input, output and exit status.
    const QString page = dir_->filePath(QStringLiteral("ページ.json"));
    {
        // Written in its own block, so the file is closed and flushed before zlrtool reads it.
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A minimal schema.org Recipe with only a name, which import-web turns into one recipe.
        f.write(R"({"@context": "https://schema.org", "@type": "Recipe", "name": "肉じゃが"})");
    }
    const QString book = dir_->filePath(QStringLiteral("レシピ.zlr"));
    const ProgramResult imported =
        runProgram(program(QStringLiteral("zlrtool")), {QStringLiteral("import-web"), page, book},
                   environmentWithoutDisplay(), dir_->path(), 20000);
    QCOMPARE(imported.status, 0);
    // The message ends with the book's path.
    QVERIFY2(imported.out.contains(QStringLiteral("imported 1 recipe into ") + book), qPrintable(imported.out));
    const ProgramResult listed = runProgram(program(QStringLiteral("zlrtool")), {QStringLiteral("list"), book},
                                            environmentWithoutDisplay(), dir_->path(), 20000);
    // list prints each recipe as its number, a colon and its name.
    QCOMPARE(listed.out, QStringLiteral("1:肉じゃが\n"));

    // Without zlrtool-pages beside it, zlrtool says so and fails; the other commands still run.
    const QString alone = dir_->filePath(QStringLiteral("alone"));
    QVERIFY(QDir().mkpath(alone));
    // A copy of zlrtool alone in a new folder, with no zlrtool-pages beside it.
    QVERIFY(QFile::copy(program(QStringLiteral("zlrtool")), alone + QStringLiteral("/zlrtool")));
    const ProgramResult printed =
        runProgram(alone + QStringLiteral("/zlrtool"),
                   {QStringLiteral("print"), book, QStringLiteral("--pdf"), QStringLiteral("a.pdf")},
                   environmentWithoutDisplay(), dir_->path(), 20000);
    // Status 3 when zlrtool-pages cannot be started. a.pdf is relative to the working folder dir_,
    // where the check below looks for it.
    QCOMPARE(printed.status, 3);
    QVERIFY2(
        printed.err.startsWith(QStringLiteral("zlrtool: cannot run ") + alone + QStringLiteral("/zlrtool-pages: ")),
        qPrintable(printed.err));
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("a.pdf"))));
    const ProgramResult stillListed = runProgram(alone + QStringLiteral("/zlrtool"), {QStringLiteral("list"), book},
                                                 environmentWithoutDisplay(), dir_->path(), 20000);
    // The lone copy lists the same as the program in the build folder.
    QCOMPARE(stillListed.out, listed.out);
}

// QTEST_MAIN creates a QApplication, which the editor windows need.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
