// Keystrokes, program start and the help viewer of the platform layer.
#include "platform/help.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyStrings_data();
    void keyStrings();
    void keysArriveAfterTheCommand();
    void startProgramRefusesNonPrograms();
    void missingHelpFileIsReported();
};

void TestPlatform::keyStrings_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("typed"); // what a line edit holding "ab" ends with, cursor at the end
    QTest::newRow("plain text") << "xY" << true << "abxY";
    QTest::newRow("Ctrl+A then text") << "^ax" << true << "x";
    QTest::newRow("backspace") << "{BS}" << true << "a";
    QTest::newRow("braced specials") << "{+}{^}{{}{}}" << true << "ab+^{}";
    QTest::newRow("left then text") << "{LEFT}z" << true << "azb";
    QTest::newRow("unknown name") << "{NOPE}" << false << "ab";
    QTest::newRow("unclosed brace") << "{F1" << false << "ab";
    QTest::newRow("modifier alone") << "^" << false << "ab";
    QTest::newRow("group") << "^(ab)" << false << "ab";
}

void TestPlatform::keyStrings()
{
    QFETCH(QString, keys);
    QFETCH(bool, valid);
    QFETCH(QString, typed);
    QLineEdit box;
    box.setText(QStringLiteral("ab"));
    box.show();
    box.activateWindow();
    box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE(platform::sendKeys(keys), valid);
    QTest::qWait(10);
    QCOMPARE(box.text(), typed);
}

void TestPlatform::keysArriveAfterTheCommand()
{
    // The keys go to the widget focused when they are delivered, after the sender returned.
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QVERIFY(platform::sendKeys(QStringLiteral("q")));
    QVERIFY(first->text().isEmpty());
    second->setFocus();
    QTRY_COMPARE(second->text(), QStringLiteral("q"));
    QVERIFY(first->text().isEmpty());
}

void TestPlatform::startProgramRefusesNonPrograms()
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    plain.close();
    // Not executable, a folder, missing, empty: nothing is started, nothing is said.
    for (const QString& path : {plain.fileName(), dir.path(), dir.filePath(QStringLiteral("none")), QString()})
        QVERIFY2(!platform::startProgram(path), qPrintable(path));
    // A name with shell characters is a file name, not a command line.
    const QString odd = dir.filePath(QStringLiteral("a;touch injected"));
    QVERIFY(!platform::startProgram(odd));
    QTest::qWait(100);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected"))));
    QVERIFY(!QFile::exists(plain.fileName() + QStringLiteral(".ran")));
}

void TestPlatform::missingHelpFileIsReported()
{
    QTemporaryDir dir;
    MessageRecorder messages;
    platform::setHelpFile(dir.filePath(QStringLiteral("Zelmora.hlp")), QStringLiteral("Zelmora"));
    QVERIFY(!platform::showHelp());
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Zelmora.hlp")));
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("見つかりません")));
    QCOMPARE(messages.shown[0].style, 48);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Zelmora"));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<platform::HelpViewer*>(w) && w->isVisible())); // no blank window
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
