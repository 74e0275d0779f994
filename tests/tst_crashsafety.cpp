// A process killed at any moment during deletes and appends loses no recipe that was counted.
#include "store/recipe_file.h"
#include "tests/crash_model.h"
#include "tests/storetestsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestCrashSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killAtRandomMoments_data();
    void killAtRandomMoments();
};

void TestCrashSafety::killAtRandomMoments_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 40; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestCrashSafety::killAtRandomMoments()
{
    QFETCH(int, seed);
    constexpr int initial = 300;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.zlr"));
    {
        zelmora::RecipeFile f;
        QVERIFY(f.open(path));
        f.setUnshared(); // a new file: made whole, flushed at the commit
        for (int id = 1; id <= initial; ++id)
            QVERIFY(f.writeRecord(id, CrashModel::recipe(id)));
        QVERIFY(f.commit());
    }

    QProcess driver;
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_driver"),
                 {path, QString::number(seed), QString::number(initial)});
    QVERIFY(driver.waitForStarted());
    // Kill it somewhere in its run: anything from before the first step to deep into the plan.
    QThread::usleep(QRandomGenerator{quint32(seed)}.bounded(15000u, 150000u));
    driver.kill();
    QVERIFY(driver.waitForFinished());
    const QList<QByteArray> lines = driver.readAllStandardOutput().split('\n');

    int done = 0;
    int started = -1;
    for (const QByteArray& line : lines) {
        if (line.startsWith("start "))
            started = line.mid(6).toInt();
        else if (line.startsWith("done "))
            done = line.mid(5).toInt() + 1;
    }
    const CrashModel::Plan plan = CrashModel::plan(seed, initial);
    qInfo("killed after %d steps, in step %d", done, started);
    QList<int> mustSurvive = CrashModel::after(plan, initial, done);
    if (started == done && !plan[size_t(started)].append)
        mustSurvive.removeAt(plan[size_t(started)].position - 1); // the one being deleted may go

    zelmora::RecipeFile f;
    QVERIFY(f.open(path));
    const int count = f.recordCount();
    QVERIFY(count >= mustSurvive.size());
    const QByteArray bytes = testsupport::fileBytes(path);
    QSet<QByteArray> slots;
    for (int n = 1; n <= count; ++n)
        slots.insert(bytes.mid(qsizetype(n) * zelmora::RECORD_LENGTH, zelmora::RECORD_LENGTH));
    for (int id : mustSurvive)
        QVERIFY2(slots.contains(CrashModel::slot(id)), qPrintable(QStringLiteral("recipe %1 lost").arg(id)));
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
