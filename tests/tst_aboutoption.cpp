// The about box and the Option window (the program launcher).
#include "dialogs/aboutbox.h"
#include "dialogs/optionwindow.h"
#include "platform/commondialog.h"
#include "platform/objectnames.h"
#include "platform/process.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

// init gives each test a fresh temporary folder, message recorder, shared common dialog and Option
// window, and cleanup removes them in reverse order, so nothing carries over from one test to the
// next.
class TestAboutOption : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void aboutBoxThroughRealDisplay_data();
    void aboutBoxThroughRealDisplay();
    void aboutFontsAreSubstituted();
    void optionLayout();
    void optionStartsProgramAndStaysOpen();
    void optionStartsNothing_data();
    void optionStartsNothing();
    void optionThroughRealDialog();
    void optionNoCloses();

private:
    // A small program that leaves a mark, so a test can see it ran.
    QString markerProgram(const QString& mark);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MessageRecorder> messages_;
    // The dialog object the Option window works through; tests set its file name and flags to see
    // what the window leaves alone or ignores.
    std::unique_ptr<platform::CommonDialog> dialog_;
    // Guarded pointer, because the window can delete itself (the No button); it then reads as null
    // instead of dangling.
    QPointer<OptionWindow> option_;
};

void TestAboutOption::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    messages_ = std::make_unique<MessageRecorder>();
    dialog_ = std::make_unique<platform::CommonDialog>();
    // The window is given a pointer to dialog_, so dialog_ must be created first.
    option_ = new OptionWindow(dialog_.get(), QIcon());
}

void TestAboutOption::cleanup()
{
    // Deleting a null guarded pointer does nothing when the window already deleted itself; this
    // comes before dialog_.reset() so the window never outlives the dialog it points to.
    delete option_.data();
    dialog_.reset();
    messages_.reset();
    dir_.reset();
}

QString TestAboutOption::markerProgram(const QString& mark)
{
    const QString path = dir_->filePath(QStringLiteral("backup-stand-in"));
    QFile f(path);
    // An empty path comes back when the file cannot be written.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // A shell script that writes "ran" into the mark file; the mark path is in double quotes, so
    // spaces or Japanese in the folder name do no harm.
    f.write("#!/bin/sh\necho ran > \"" + QFile::encodeName(mark) + "\"\n");
    f.close();
    // Owner execute permission is what lets the script be started; without it the mark would never
    // appear.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestAboutOption::aboutBoxThroughRealDisplay_data()
{
    QTest::addColumn<bool>("byCloseBox");
    // Two rows close the box two ways: by its OK button and by the window's close box.
    QTest::newRow("ＯＫ") << false;
    QTest::newRow("close box") << true;
}

void TestAboutOption::aboutBoxThroughRealDisplay()
{
    QFETCH(bool, byCloseBox);
    QWidget owner;
    owner.show();
    AboutBox about(QIcon(), &owner);
    bool checked = false;
    // Runs inside Display's modal loop; a failed QTRY or QCOMPARE returns from this lambda early,
    // leaving checked false, which the test reports once Display returns.
    auto check = [&] {
        QTRY_COMPARE(QApplication::activeModalWidget(), &about);
        QCOMPARE(about.windowTitle(), QStringLiteral("バージョン情報"));
        // Sizes are in 1/1440 inch scaled by the logical DPI: at 96 dpi, 4560*96/1440 = 304 and
        // 2016*96/1440 = 134.4, rounded to 134.
        QCOMPARE(about.size(),
                 QSize(qRound(4560 * about.logicalDpiX() / 1440.0), qRound(2016 * about.logicalDpiY() / 1440.0)));
        QCOMPARE(about.minimumSize(), about.maximumSize()); // not resizable
        QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Centred on the screen.
        const QRect screen = about.screen()->geometry();
        // One pixel of tolerance allows for rounding when an odd width or height is halved to find
        // the centre.
        QVERIFY(qAbs(about.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(about.frameGeometry().center().y() - screen.center().y()) <= 1);
        QCOMPARE(about.findChild<QLabel*>(objname::aboutBox::ProgramName)->text(), QStringLiteral("Zelmora "));
        QCOMPARE(about.findChild<QLabel*>(objname::aboutBox::Version)->text(), QStringLiteral("ver1.26"));
        // The stepped rule: right, a step down, then on to the right edge.
        const QRect l1 = about.findChild<QWidget*>(objname::aboutBox::UpperRule)->geometry();
        const QRect l3 = about.findChild<QWidget*>(objname::aboutBox::RuleStep)->geometry();
        const QRect l2 = about.findChild<QWidget*>(objname::aboutBox::LowerRule)->geometry();
        QCOMPARE(l1.height(), 3);
        QCOMPARE(l2.height(), 3);
        QCOMPARE(l3.width(), 3);
        // The upper rule ends where the step ends and the lower rule starts where the step starts,
        // so with the step 3 pixels wide the three pieces join into one line.
        QVERIFY(l1.right() == l3.right() && l3.left() == l2.left());
        QVERIFY(l3.top() == l1.top() && l3.bottom() == l2.bottom());
        // The lower rule reaches the last pixel column, width - 1.
        QVERIFY(l2.right() >= about.width() - 1);
        auto* ok = about.findChild<QPushButton*>(objname::aboutBox::OkButton);
        QCOMPARE(ok->text(), QStringLiteral("ＯＫ"));
        // Neither default nor auto-default, so Enter pressed in the box does not click OK through
        // the default-button rules.
        QVERIFY(!ok->isDefault() && !ok->autoDefault());
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTRY_COMPARE(QApplication::focusWidget(), ok);
        // Esc is no cancel button here.
        QTest::keyClick(ok, Qt::Key_Escape);
        QVERIFY(about.isVisible());
        checked = true;
    };
    // A zero-delay timer fires only after Display has entered its event loop, so the checks see
    // the box shown and modal.
    QTimer::singleShot(0, this, [&] {
        check();
        // Closed whatever the checks found, so Display returns.
        if (byCloseBox)
            about.close();
        else if (auto* ok = about.findChild<QPushButton*>(objname::aboutBox::OkButton))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    about.Display();
    // False here means a check inside the lambda failed and returned early.
    QVERIFY(checked);
    QVERIFY(!about.isVisible());
}

void TestAboutOption::aboutFontsAreSubstituted()
{
    AboutBox about{QIcon()};
    const QFont name = about.findChild<QLabel*>(objname::aboutBox::ProgramName)->font();
    const QFont version = about.findChild<QLabel*>(objname::aboutBox::Version)->font();
    QCOMPARE(name.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    // QCOMPARE on floating-point values compares fuzzily, so 16.2 need not match bit for bit.
    QCOMPARE(name.pointSizeF(), 16.2);
    QVERIFY(name.bold());
    QCOMPARE(version.family(), QStringLiteral("Comic Sans MS"));
    QCOMPARE(version.pointSizeF(), 12.0);
    QCOMPARE(about.findChild<QLabel*>(objname::aboutBox::ProgramName)->palette().color(QPalette::WindowText),
             QColor(64, 64, 64));
    // Where the fonts the box names are missing, an installed substitute from the list is used.
    for (const QFont& f : {name, version}) {
        // QFontInfo reports the family that was actually matched, which may end in a bracketed
        // foundry, e.g. "Sans [Foundry]" becomes "Sans".
        const QString used = QFontInfo(f).family().section(QStringLiteral(" ["), 0, 0); // without its foundry
        QVERIFY2(QFontDatabase::hasFamily(used), qPrintable(used));
        // Only when the requested family is not installed must the matched one come from Qt's
        // substitutes for it, compared without regard to case.
        if (!QFontDatabase::hasFamily(f.family()))
            QVERIFY2(QFont::substitutes(f.family()).contains(used, Qt::CaseInsensitive), qPrintable(used));
    }
    // The name is Japanese-capable: its font has the glyphs of a Japanese text.
    QVERIFY(QFontDatabase::writingSystems(QFontInfo(name).family()).contains(QFontDatabase::Japanese));
}

void TestAboutOption::optionLayout()
{
    option_->show();
    QCOMPARE(option_->windowTitle(), QStringLiteral("Option"));
    // Position in 1/1440 inch: at 96 dpi, 2844*96/1440 = 189.6 gives 190 and 1404*96/1440 = 93.6
    // gives 94.
    QCOMPARE(option_->pos(),
             QPoint(qRound(2844 * option_->logicalDpiX() / 1440.0), qRound(1404 * option_->logicalDpiY() / 1440.0)));
    QVERIFY(!(option_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(option_->windowFlags() & Qt::WindowMinimizeButtonHint);
    auto* yes = option_->findChild<QPushButton*>(objname::optionWindow::YesButton);
    auto* no = option_->findChild<QPushButton*>(objname::optionWindow::NoButton);
    QCOMPARE(option_->findChild<QLabel*>(objname::optionWindow::Question)->text(),
             QStringLiteral("バックアップをとりますか？"));
    QCOMPARE(yes->text(), QStringLiteral("はい"));
    QCOMPARE(no->text(), QStringLiteral("いいえ"));
    QCOMPARE(yes->width(), option_->width()); // full width
    // Tab goes from Yes to No.
    QCOMPARE(yes->nextInFocusChain(), no);
    QVERIFY(!yes->autoDefault() && !no->autoDefault());
}

void TestAboutOption::optionStartsProgramAndStaysOpen()
{
    const QString mark = dir_->filePath(QStringLiteral("ran.txt"));
    const QString program = markerProgram(mark);
    option_->show();
    // The shared dialog keeps what the file commands set (a recipe file, their flags).
    dialog_->setFileName(dir_->filePath(QStringLiteral("recipes.zlr")));
    // Flags set by another command; the check below expects the Option window to pass them through
    // unchanged.
    dialog_->setFlags(0x200006);
    FileDialogScript script;
    // One reply for each click on Yes; a third dialog would get a cancel, since the list would be
    // empty.
    script.replies << program << program;
    QTest::mouseClick(option_->findChild<QPushButton*>(objname::optionWindow::YesButton), Qt::LeftButton);
    // Only one dialog so far; the second reply waits for the second click.
    QCOMPARE(script.calls.size(), 1);
    QCOMPARE(script.calls[0].filter, QStringLiteral("実行可能ファイル(*.exe)|*.exe"));
    QCOMPARE(script.calls[0].filterIndex, 0);
    QCOMPARE(script.calls[0].flags, 0x200006); // left as it was
    QVERIFY(!script.calls[0].save);
    // QTRY polls, because the script runs as its own process and writes the mark some time after
    // the click.
    QTRY_VERIFY(QFile::exists(mark)); // started, not waited for
    QVERIFY(option_->isVisible());
    // "はい" again starts it again.
    QFile::remove(mark);
    QTest::mouseClick(option_->findChild<QPushButton*>(objname::optionWindow::YesButton), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(mark));
    // A successful start shows no message box.
    QVERIFY(messages_->shown.isEmpty());
}

void TestAboutOption::optionStartsNothing_data()
{
    // Each row is a reply after which nothing may start; names are resolved inside the temporary
    // folder.
    QTest::addColumn<QString>("reply"); // empty: the dialog is cancelled
    QTest::newRow("cancelled after a program was started") << QString();
    QTest::newRow("not a program") << "notes.txt";
    // "." resolves to the temporary folder itself.
    QTest::newRow("a folder") << ".";
    // No file of this name is ever created.
    QTest::newRow("missing file") << "nothing-here";
}

void TestAboutOption::optionStartsNothing()
{
    QFETCH(QString, reply);
    const QString mark = dir_->filePath(QStringLiteral("ran.txt"));
    const QString program = markerProgram(mark);
    QFile text(dir_->filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    // A cancel starts nothing, not even the program last chosen in the shared dialog.
    dialog_->setFileName(program);
    option_->show();
    {
        FileDialogScript script;
        script.replies << (reply.isEmpty() ? std::optional<QString>() : dir_->filePath(reply));
        // Called directly rather than through the Yes button.
        option_->startProgram();
    }
    // A fixed wait gives a wrongly started program time to write its mark before the check that
    // the mark is absent.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(mark));
    QVERIFY(messages_->shown.isEmpty());
    QVERIFY(option_->isVisible());
    // For a real reply, the platform call itself must also refuse the file, so the result above
    // does not rest only on the Option window ignoring it.
    if (!reply.isEmpty())
        QVERIFY(!platform::startProgram(dir_->filePath(reply)));
}

void TestAboutOption::optionThroughRealDialog()
{
    // The real dialog lists the folders and the programs (which have no ".exe" here) under
    // "実行可能ファイル", so the user can browse to the program.
    const QString mark = dir_->filePath(QStringLiteral("ran.txt"));
    const QString program = markerProgram(mark);
    // A subfolder and a plain text file: the list must show the folder and hide memo.txt under the
    // program filter.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("サブフォルダー")));
    QFile plain(dir_->filePath(QStringLiteral("memo.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The shared dialog still holds a name from its last use (the recipe file, say).
    dialog_->setFileName(dir_->filePath(QStringLiteral("memo.txt")));
    option_->show();
    QStringList filters;
    QStringList listed;
    // Runs once a QFileDialog is the active modal window, from inside its exec loop.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->setDirectory(dir_->path());
        // What the dialog's list shows in that folder.
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        // Rejecting first lets the dialog return; QFAIL only leaves this lambda.
        if (!view) {
            dialog->reject();
            QFAIL("no list in the dialog");
        }
        auto names = [view] {
            QStringList shown;
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                shown << model->index(row, 0, view->rootIndex()).data().toString();
            shown.sort();
            return shown;
        };
        (void)QTest::qWaitFor([&] { return names().size() >= 2; }, 5000);
        QTest::qWait(100); // let the folder's listing finish
        listed = names();
        // Only the bare file name is typed, taken relative to the folder set above.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(program).fileName());
        // Accepting closes the dialog with the typed name as its choice; whenModal closes anything
        // still left open.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // whenModal was queued before this call, so its timer fires once this call's dialog is
    // running.
    option_->startProgram();
    // The filter matches every file, not only *.exe.
    QCOMPARE(filters, QStringList{QStringLiteral("実行可能ファイル (*)")});
    QVERIFY2(listed.contains(QFileInfo(program).fileName()), qPrintable(listed.join(u',')));
    QVERIFY2(listed.contains(QStringLiteral("サブフォルダー")), qPrintable(listed.join(u',')));
    // The plain text file must not be listed.
    QVERIFY2(!listed.contains(QStringLiteral("memo.txt")), qPrintable(listed.join(u',')));
    QTRY_VERIFY(QFile::exists(mark));
    QVERIFY(option_->isVisible());
}

void TestAboutOption::optionNoCloses()
{
    option_->show();
    QTest::mouseClick(option_->findChild<QPushButton*>(objname::optionWindow::NoButton), Qt::LeftButton);
    // QPointer turns null once the window is deleted; QTRY allows for the deletion coming later in
    // the event loop.
    QTRY_VERIFY(!option_);
}

// QTEST_MAIN creates the QApplication that widgets need and runs every private slot as a test.
QTEST_MAIN(TestAboutOption)
#include "tst_aboutoption.moc"
