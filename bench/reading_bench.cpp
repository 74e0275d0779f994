/*
 * Times the reading support that the search relies on, in two rows of the table. The first builds
 * a Spellings from the table file beside the file, which also loads MeCab's dictionary, against
 * merely reading that file's bytes. The second looks up 7 query words 100 times in the shared
 * Spellings against folding the same words. Both rows pass on a fixed bound in ms, whatever the
 * baseline takes.
 */
#include "bench/reading_bench.h"

#include "reading/spellings.h"
#include "store/fulltext.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace bench
{

void readingSection(Table& table, int rounds)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/spellings.dat");
    // Each round loads a fresh Spellings, so each round pays the full load.
    table.compare(
        QStringLiteral("spellings table and MeCab loaded, vs reading the table"), rounds,
        [&] {
            zelmora::reading::Spellings spellings;
            if (!spellings.load(path))
                qFatal("cannot load %s or MeCab's dictionary", qPrintable(path));
        },
        [&] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
                qFatal("cannot read %s", qPrintable(path));
        },
        QStringLiteral("<= 100 ms"), [](double ours, double) { return ours <= 100; });

    const QStringList words{QStringLiteral("にんじん"), QStringLiteral("玉子"), QStringLiteral("はし"),
                            QStringLiteral("醤油"),     QStringLiteral("かい"), QStringLiteral("豚バラ肉"),
                            QStringLiteral("Tomato")};
    const zelmora::reading::Spellings& shared = zelmora::reading::sharedSpellings();
    // Every result's size is summed into sink, so the lookups leave a trace, and a sum of 0 means
    // no word gave anything.
    qsizetype sink = 0;
    table.compare(
        QStringLiteral("spellings of 7 query words x 100, vs folding them"), rounds,
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const QString& w : words)
                    sink += shared.of(w).size();
        },
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const QString& w : words)
                    sink += qsizetype(zelmora::TextQuery::fold(w).size());
        },
        QStringLiteral("<= 50 ms"), [](double ours, double) { return ours <= 50; });
    if (sink == 0)
        qFatal("no spellings");
}

} // namespace bench
