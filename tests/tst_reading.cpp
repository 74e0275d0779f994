// A search word's spellings: readings and the other spellings of the same noun, the table beside
// the program and MeCab's readings, and what the search then finds in a recipe.
#include "reading/spellings.h"
#include "store/cp932.h"
#include "store/fulltext.h"
#include "store/recipe_record.h"
#include "tests/storetestsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace zelmora;
using reading::spellingsOf;

namespace
{

// Brings a spelling to the form TextQuery::fold gives it and back to a QString, so the checks
// below compare spellings the way the search compares text, not code unit by code unit.
QString folded(const QString& text)
{
    return QString::fromStdU16String(TextQuery::fold(text));
}

// True when any entry folds to the same text as word; an empty list holds nothing.
bool holds(const QStringList& spellings, const QString& word)
{
    return std::any_of(spellings.begin(), spellings.end(), [&](const QString& s) { return folded(s) == folded(word); });
}

// A recipe slot whose ingredients are text.
QByteArray recipeWith(const QString& ingredients)
{
    // Only the ingredients are set; every other field stays as a default-constructed RecipeRecord
    // leaves it.
    RecipeRecord rec;
    rec.Ingredients = ingredients;
    // The slot is zero-filled to RECORD_LENGTH before encodeRecord writes into it, so bytes the
    // encoder does not write stay zero and the buffer has the full size the matcher is later
    // given.
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(rec, slot.data());
    return slot;
}

QString tablePath()
{
    // Looked up beside the test executable; the error tests load this real table through it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/spellings.dat");
}

} // namespace

// Qt Test runs each private slot as a case; a slot ending in _data fills the rows that the slot of
// the same name then runs once per row.
class TestReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void spellings_data();
    void spellings();
    void searchFindsAnySpelling_data();
    void searchFindsAnySpelling();
    void unreadableTableLeavesReadings_data();
    void unreadableTableLeavesReadings();
    void missingDictionaryLeavesTable();
    void sharedBetweenThreads();
};

void TestReading::initTestCase()
{
    // The shared instance must have loaded without error and hold both the table and the analyser,
    // since the rows below rely on both; on failure the message names the file and the detail.
    QVERIFY2(!reading::loadError(),
             qPrintable(reading::loadError().path + QStringLiteral(": ") + reading::loadError().detail));
    QVERIFY(reading::sharedSpellings().hasTable());
    QVERIFY(reading::sharedSpellings().hasAnalyser());
}

void TestReading::spellings_data()
{
    // holds lists spellings that must appear and lacks spellings that must not; a row with both
    // empty expects the word alone.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("holds");
    QTest::addColumn<QStringList>("lacks");

    // Kana is ambiguous: a reading finds every noun read so, in kanji, never another reading.
    QTest::newRow("にんじん") << "にんじん" << QStringList{"人参", "ニンジン"} << QStringList{"じんしん"};
    QTest::newRow("katakana as hiragana") << "ニンジン" << QStringList{"人参", "にんじん"} << QStringList{};
    QTest::newRow("half-width katakana") << "ﾆﾝｼﾞﾝ" << QStringList{"人参"} << QStringList{};
    QTest::newRow("たまご") << "たまご" << QStringList{"卵", "玉子", "タマゴ"} << QStringList{"らん"};
    QTest::newRow("はし") << "はし" << QStringList{"箸", "橋", "端"} << QStringList{"はじ"};
    // Kanji stands for its own noun: its other spellings and readings, not a word read alike.
    QTest::newRow("玉子") << "玉子" << QStringList{"卵", "たまご"} << QStringList{"箸", "らん", "多摩湖"};
    QTest::newRow("卵") << "卵" << QStringList{"玉子", "たまご"} << QStringList{"らん"};
    QTest::newRow("玉ねぎ") << "玉ねぎ" << QStringList{"玉葱", "たまねぎ"} << QStringList{};
    QTest::newRow("箸") << "箸" << QStringList{"はし"} << QStringList{"橋", "端"};
    QTest::newRow("醤油") << "醤油" << QStringList{"しょうゆ", "しょう油"} << QStringList{"せうゆ"};
    QTest::newRow("大根") << "大根" << QStringList{"だいこん"} << QStringList{"でぇえこん", "大こ"};
    QTest::newRow("人参") << "人参" << QStringList{"にんじん"} << QStringList{"人身"};
    // A one-kana reading would be found in nearly every recipe.
    QTest::newRow("酢") << "酢" << QStringList{} << QStringList{"す"};
    QTest::newRow("one kana") << "す" << QStringList{} << QStringList{};
    // Not in the table: MeCab reads it, when it knows every word in it.
    QTest::newRow("compound") << "豚バラ肉" << QStringList{"ぶたばらにく"} << QStringList{};
    // Its words that the table holds are read as the table reads them (ipadic: にわとり).
    QTest::newRow("compound, table's reading")
        << "鶏むね肉" << QStringList{"とりむねにく"} << QStringList{"にわとりむねにく"};
    // The word alone.
    QTest::newRow("Latin") << "Tomato" << QStringList{} << QStringList{};
    // Digits, empty text, kana mixed with full-width Latin, and a compound with a part MeCab does
    // not know all come back as the word alone.
    QTest::newRow("digits") << "200" << QStringList{} << QStringList{};
    QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    QTest::newRow("katakana with Latin") << "Ｔシャツ" << QStringList{} << QStringList{};
    QTest::newRow("unknown to MeCab") << "豚バラ肉zzq" << QStringList{} << QStringList{};
}

void TestReading::spellings()
{
    QFETCH(QString, word);
    QFETCH(QStringList, holds);
    QFETCH(QStringList, lacks);

    const QStringList found = spellingsOf(word);
    // Even the empty row must return a list with the word itself, so first() is valid.
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first(), word);
    QVERIFY(found.size() <= reading::kMaxSpellings);
    QStringList foldedFound;
    for (const QString& s : found)
        foldedFound.append(folded(s));
    // Folding and then removing duplicates finds entries that differ only in what the fold erases:
    // a list of three where two fold alike would shrink to two and fail the size check.
    foldedFound.removeDuplicates();
    QCOMPARE(foldedFound.size(), found.size());
    for (const QString& w : holds)
        QVERIFY2(::holds(found, w), qPrintable(w + QStringLiteral(" missing from  ") + found.join(u' ')));
    for (const QString& w : lacks)
        QVERIFY2(!::holds(found, w), qPrintable(w + QStringLiteral(" in  ") + found.join(u' ')));
    // A row naming nothing to find or miss demands the exact one-entry list, so any extra spelling
    // fails it.
    if (holds.isEmpty() && lacks.isEmpty())
        QCOMPARE(found, QStringList{word});
}

void TestReading::searchFindsAnySpelling_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<bool>("found");

    QTest::newRow("にんじん, 人参") << "にんじん"
                                    << "人参 1本" << true;
    QTest::newRow("人参, ニンジン") << "人参"
                                    << "ﾆﾝｼﾞﾝ 1本" << true;
    QTest::newRow("たまご, 玉子") << "たまご"
                                  << "玉子 2個" << true;
    QTest::newRow("玉子, 卵") << "玉子"
                              << "卵 2個" << true;
    QTest::newRow("玉ねぎ, 玉葱") << "玉ねぎ"
                                  << "玉葱 1/2個" << true;
    QTest::newRow("醤油, しょうゆ") << "醤油"
                                    << "しょうゆ 大さじ1" << true;
    // A kana reading reaches every noun read so, while the kanji 箸 keeps to its own noun and so
    // does not find 橋本.
    QTest::newRow("はし, 橋") << "はし"
                              << "橋本さんの味" << true;
    QTest::newRow("箸, 橋") << "箸"
                            << "橋本さんの味" << false;
    QTest::newRow("玉子, 多摩") << "玉子"
                                << "多摩の野菜" << false;
}

// What the user meets: a recipe written with another spelling is found by one of the query
// word's spellings, through the search's own matcher on the recipe's CP932 bytes.
void TestReading::searchFindsAnySpelling()
{
    QFETCH(QString, word);
    QFETCH(QString, ingredients);
    QFETCH(bool, found);

    const QByteArray slot = recipeWith(ingredients);
    const QStringList spellings = spellingsOf(word);
    // Each spelling must encode to CP932 with nothing replaced, since the matcher works on the
    // record's CP932 bytes; otherwise the row would test a spelling those bytes cannot hold.
    for (const QString& s : spellings) {
        bool replaced = false;
        cp932::encode(s, &replaced);
        QVERIFY2(!replaced, qPrintable(s + QStringLiteral(" is not in CP932")));
    }
    // TextQuery is given spellingsOf itself, so it expands the word through the same function
    // checked above and matches over the whole zero-padded slot.
    QCOMPARE(TextQuery(word, spellingsOf).matches(slot.constData(), slot.size()), found);
}

void TestReading::unreadableTableLeavesReadings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("code");

    // With exists false no file is written and opening fails; the empty row writes a zero-byte
    // file, which opens but is rejected as bad content.
    QTest::newRow("missing") << QByteArray() << false << int(Error::Code::OpenFailed);
    QTest::newRow("no header") << QByteArray("ニンジン 人参\n人参\t0\n") << true << int(Error::Code::BadContent);
    // A header with another version is rejected; the last two rows carry a header whose final
    // field places the keys where the loader must refuse them, as the row names say.
    QTest::newRow("older table") << QByteArray("zelmora-spellings\t1\t1\nニンジン 人参\n人参\t0\n") << true
                                 << int(Error::Code::BadContent);
    QTest::newRow("keys past the end") << QByteArray("zelmora-spellings\t2\t1\t0000000999\nニンジン 人参\n") << true
                                       << int(Error::Code::BadContent);
    QTest::newRow("keys inside a line") << QByteArray("zelmora-spellings\t2\t1\t0000000040\nニンジン 人参\n人参\t31\n")
                                        << true << int(Error::Code::BadContent);
    QTest::newRow("empty") << QByteArray() << true << int(Error::Code::BadContent);
}

// The table's file is reported and left out; MeCab still reads the word.
void TestReading::unreadableTableLeavesReadings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(int, code);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("spellings.dat"));
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Over a table that did load: nothing of it is kept.
    reading::Spellings spellings;
    // Loading the real table first makes the case show that a failed reload drops the earlier
    // table instead of keeping it.
    QVERIFY(spellings.load(tablePath()));
    Error error;
    // Takes the table path, the dictionary folder and where to report the error; only the table
    // fails here.
    QVERIFY(!spellings.load(path, reading::kIpadicFolder, &error));
    QCOMPARE(int(error.code), code);
    QCOMPARE(error.path, path);
    QVERIFY(!spellings.hasTable());
    QVERIFY(spellings.hasAnalyser());
    // With no table, 人参 gets only MeCab's reading, and にんじん, already kana, gets nothing more.
    QCOMPARE(spellings.of(QStringLiteral("人参")), (QStringList{"人参", "にんじん"}));
    QCOMPARE(spellings.of(QStringLiteral("にんじん")), QStringList{"にんじん"});
}

void TestReading::missingDictionaryLeavesTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    reading::Spellings spellings;
    Error error;
    // The dictionary folder is an empty directory in local 8-bit file-name form; the table loads
    // but the analyser does not, and the error names that folder with a detail.
    QVERIFY(!spellings.load(tablePath(), QFile::encodeName(dir.path()).constData(), &error));
    QCOMPARE(error.code, Error::Code::NotFound);
    QCOMPARE(error.path, dir.path());
    QVERIFY(!error.detail.isEmpty());
    QVERIFY(spellings.hasTable());
    QVERIFY(!spellings.hasAnalyser());
    QVERIFY(holds(spellings.of(QStringLiteral("玉子")), QStringLiteral("卵")));
    // Without the analyser, a compound the table lacks comes back alone.
    QCOMPARE(spellings.of(QStringLiteral("豚バラ肉")), QStringList{"豚バラ肉"});
}

// One table and one analyser serve every thread: each gets what one thread alone gets.
void TestReading::sharedBetweenThreads()
{
    const QStringList words{"にんじん", "玉子", "豚バラ肉", "はし", "醤油", "鶏もも肉の照り焼き"};
    std::vector<QStringList> expected;
    // Expected lists are computed on the main thread before any worker starts, so the workers only
    // read them.
    for (const QString& w : words)
        expected.push_back(spellingsOf(w));
    // Atomic because four threads increment it at once; a mismatch is counted inside a worker, and
    // the one comparison after the joins reports the total.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    // 4 threads × 200 rounds × 6 words gives 4800 calls racing on the shared table and analyser.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                for (size_t i = 0; i < size_t(words.size()); ++i) {
                    if (spellingsOf(words.at(qsizetype(i))) != expected[i])
                        ++mismatches;
                }
            }
        });
    }
    // Every worker is joined before the counter is read, so no increment is missed and no thread
    // outlives the captured locals.
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(mismatches.load(), 0);
}

// Runs the tests without a GUI application; the .moc include supplies the meta-object code for the
// class declared in this .cpp.
QTEST_GUILESS_MAIN(TestReading)
#include "tst_reading.moc"
