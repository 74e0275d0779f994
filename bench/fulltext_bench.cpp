// Full-text search on a file with text in every field, against grep.
#include "bench/fulltext_bench.h"

#include "dialogs/fulltextwindow.h"
#include "editor/filecommands.h"
#include "editor/mainwindow.h"
#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "store/cp932.h"
#include "store/recipe_record.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace bench
{
namespace
{

using zelmora::RECORD_LENGTH;

// The query the rows search for: two words, each written in several scripts in the file.
const QString kQuery = QStringLiteral("たまご しょうゆ");
// The first word alone, for grep and iconv | grep, which each look for one fixed string.
const QString kFirstWord = QStringLiteral("たまご");

// A seeded xorshift generator, so recipe i comes out the same in every run.
class Random
{
public:
    // Spreads small seeds such as 0, 1 and 2 across the whole 64-bit state before the first shift.
    explicit Random(quint64 seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // One xorshift step, then the state modulo n: n must be positive, and the result lies in
    // 0..n-1.
    int below(int n)
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return int(s_ % quint64(n));
    }
    // Picks one entry of a fixed array; N comes from the array's type, so a pool needs no separate
    // count.
    template <size_t N> QString pick(const char16_t* const (&pool)[N]) { return QString::fromUtf16(pool[below(N)]); }

private:
    quint64 s_;
};

const char16_t* const kIngredients[] = {
    u"鶏もも肉 300g",  u"豚バラ肉 200g",    u"牛こま切れ肉 150g", u"たまご 2個",       u"タマゴ 1個",
    u"ﾀﾏｺﾞ 3個",       u"卵 2個",           u"玉ねぎ 1/2個",      u"にんじん 1本",     u"ニンジン 1/2本",
    u"なす 2本",       u"ナス 3本",         u"白だし 大さじ2",    u"しょうゆ 大さじ1", u"ｼｮｳﾕ 小さじ2",
    u"醤油 大さじ2",   u"砂糖 小さじ1",     u"みりん 大さじ1",    u"酒 大さじ2",       u"オリーブオイル 大さじ2",
    u"Olive Oil 30ml", u"ＢＡＳＩＬ 少々",  u"バター 10g",        u"ﾊﾞﾀｰ 20g",         u"塩こしょう 少々",
    u"キャベツ 1/4個", u"豆腐 1丁",         u"ごま油 小さじ1",    u"片栗粉 大さじ1",   u"ケチャップ 大さじ3",
    u"ﾏﾖﾈｰｽﾞ 大さじ2", u"生クリーム 100ml", u"パン粉 1/2カップ",  u"ﾊﾟﾝ粉 30g",        u"牛乳 200ml",
    u"しめじ 1パック", u"ピーマン 2個",     u"じゃがいも 3個",    u"ほうれん草 1束",   u"だし汁 400ml",
};

const char16_t* const kSteps[] = {
    u"鍋に油を熱し、玉ねぎを中火で炒める。",
    u"フライパンでこんがりと焼き色がつくまで焼く。",
    u"ﾚﾝｼﾞ(600W)で2分加熱する。",
    u"弱火にして10分ほど煮込む。",
    u"塩こしょうで味を調える。",
    u"器に盛り付けて、ネギを散らす。",
    u"材料を食べやすい大きさに切る。",
    u"ボウルに調味料を合わせておく。",
    u"沸騰したお湯で3分ゆでて、ザルにあげる。",
    u"粗熱をとってから冷蔵庫で冷やす。",
    u"Add the sauce and stir well.",
    u"ｿｰｽを加えて全体にからめる。",
    u"ふたをして蒸し焼きにする。",
    u"片栗粉でとろみをつける。",
    u"オーブンを200℃に予熱しておく。",
    u"表面にバターを塗り、15分焼く。",
    u"水気をしっかり切っておく。",
    u"ひと煮立ちさせて火を止める。",
    u"ごまをふって出来上がり。",
    u"Serve hot with rice.",
};

const char16_t* const kNotes[] = {
    u"子どもが好きな味。",
    u"お弁当にも使える。",
    u"冷蔵で3日もつ。",
    u"ﾎﾟｲﾝﾄ: 火加減は中火。",
    u"Memo: double the sauce for 4 people.",
    u"母のレシピ。",
    u"ＴＶで見た作り方。",
    u"辛いのが好きなら唐辛子を足す。",
    u"週末の定番。",
    u"作り置き向き。",
};

// About n bytes of lines from a pool, joined with CR LF.
template <size_t N> QString lines(Random& r, const char16_t* const (&pool)[N], int bytes, const QString& prefix = {})
{
    QString text;
    int step = 1;
    // Whole lines are appended until the CP932 encoding reaches bytes, so the text ends up to one
    // line over; with a prefix each line is numbered ("1. ", "2. " and so on), and the CR LF
    // between lines counts toward the size.
    while (zelmora::cp932::encode(text).size() < bytes) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += (prefix.isEmpty() ? QString() : QString::number(step++) + prefix) + r.pick(pool);
    }
    return text;
}

QString textName(int i)
{
    static const char16_t* first[] = {u"鶏", u"豚", u"牛", u"鮭", u"鯖", u"豆腐", u"茄子", u"大根", u"南瓜", u"卵"};
    static const char16_t* second[] = {u"の照り焼き", u"の味噌煮", u"のから揚げ", u"と野菜の炒め物", u"のグラタン",
                                       u"の煮物",     u"のサラダ", u"のスープ",   u"カレー",         u"の甘酢あんかけ"};
    // Ten first words by ten second ones, with i appended so every name differs: i = 123 gives
    // first[3] and second[2], "鮭のから揚げ123".
    return QString::fromUtf16(first[i % 10]) + QString::fromUtf16(second[(i / 10) % 10]) + QString::number(i);
}

zelmora::RecipeRecord textRecipe(int i)
{
    // Seeded by i, so the same i gives the same recipe; the fields draw from r in this order, and
    // reordering them changes every recipe's text.
    Random r{quint64(i)};
    zelmora::RecipeRecord rec;
    rec.DishName = textName(i);
    // Kinds cycle through 0..25.
    rec.DishKind = qint16(i % 26);
    rec.Note1 = lines(r, kNotes, 90 + r.below(30));
    rec.Ingredients = lines(r, kIngredients, 260 + r.below(80));
    rec.Method = lines(r, kSteps, 700 + r.below(200), QStringLiteral(". "));
    rec.Nutrients = QStringLiteral("エネルギー %1kcal、たんぱく質 %2g、塩分 %3g")
                        .arg(200 + r.below(500))
                        .arg(5 + r.below(30))
                        .arg(double(5 + r.below(30)) / 10.0);
    rec.Note2 = lines(r, kNotes, 90 + r.below(30));
    // Both stamps get the same fixed value in every recipe.
    rec.CreatedOn = rec.UpdatedOn = 46000.5;
    return rec;
}

void evictFile(const QString& path)
{
    // fdatasync writes out dirty pages first, as POSIX_FADV_DONTNEED drops only clean ones; the
    // next read of path then comes from disk.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void readWholeFile(const QString& path)
{
    // Reads path to its end in 8 MiB blocks and discards the data, leaving the file in the page
    // cache; the loop stops at end of file or on an error.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    std::vector<char> buf(8u << 20);
    while (::read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
}

bool within(double factor, double ours, double base)
{
    // True when ours is at most factor times base: within(1.2, 60, 50) holds, as 60 <= 60.
    return ours <= factor * base;
}

// The editor with path open and its search window on screen.
struct OpenEditor {
    explicit OpenEditor(const QString& path)
    {
        // Every message box answers OK and every file dialog returns path, so files().open() opens
        // path with no one at the keyboard; the hooks stay set until the destructor.
        platform::setMessageHook([](const QString&, int, const QString&) { return int(platform::AnswerOk); });
        platform::CommonDialog::setHook(
            [path](const platform::CommonDialog&, bool) { return std::optional<QString>(path); });
        window.show();
        window.files().open();
        // The search window is found by object name once the action has opened it; search and
        // query point at window's children and live only as long as window.
        window.findChild<QAction*>(QString::fromLatin1(objname::editor::FullTextSearch))->trigger();
        search = window.findChild<FullTextWindow*>(QString::fromLatin1(objname::FullTextWindow));
        query = search->findChild<QLineEdit*>(objname::fullText::Query);
    }
    ~OpenEditor()
    {
        platform::CommonDialog::setHook({});
        platform::setMessageHook({});
    }
    // Types the query at once and waits for the whole result; returns the longest gap between
    // timer events meanwhile, in ms.
    double searchFor(const QString& text)
    {
        return longestGap([&] { query->setText(text); }, [&] { return search->isSearching(); });
    }

    // Declared first, so window exists before the constructor body runs and is destroyed only
    // after the destructor has cleared the hooks.
    MainWindow window;
    FullTextWindow* search = nullptr;
    QLineEdit* query = nullptr;
};

long peakKiB()
{
    // The peak resident size comes from a line such as "VmHWM:   51200 kB": mid(6) drops the tag
    // and the first number, 51200, is in KiB; -1 when the file or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

QString makeTextFile(const QString& path, int count)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", qPrintable(path));
    std::vector<char> block(size_t(RECORD_LENGTH) * 256, 0);
    // Record 0 holds only the count, little-endian in its first two bytes (1000 gives 0xE8, 0x03),
    // so count must fit in 16 bits; recipe k sits at k × RECORD_LENGTH.
    block[0] = char(count & 0xFF);
    block[1] = char((count >> 8) & 0xFF);
    (void)::pwrite(fd, block.data(), size_t(RECORD_LENGTH), 0);
    // Records go out 256 at a time through the same block once the header is written: for 1000
    // recipes the batches start at 1, 257, 513 and 769, the last of 232 records, and only n
    // records are written, so the block's stale tail never reaches the file.
    for (int first = 1; first <= count; first += 256) {
        const int n = std::min(256, count - first + 1);
        for (int k = 0; k < n; ++k)
            zelmora::encodeRecord(textRecipe(first + k), block.data() + size_t(k) * RECORD_LENGTH);
        (void)::pwrite(fd, block.data(), size_t(n) * RECORD_LENGTH, off_t(first) * RECORD_LENGTH);
    }
    ::fsync(fd);
    ::close(fd);
    return path;
}

void fullTextSection(Table& table, const QString& path, int count, int rounds)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/zlrtool");
    // The first word in CP932 is the byte string grep -F looks for, since the file's text is CP932
    // and grep runs with LC_ALL=C.
    const QString pattern = path + QStringLiteral(".pattern");
    {
        QFile f(pattern);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(pattern));
        f.write(zelmora::cp932::encode(kFirstWord));
    }
    // Every command writes to a file: grep stops at its first match when its output is /dev/null.
    const QString out = shellQuote(path + QStringLiteral(".out"));
    // grep finds the word as written: so does find --as-written, which scans alike. The words'
    // readings and other spellings are a row of their own.
    const QString find =
        QStringLiteral("%1 find --as-written %2 %3 > %4").arg(shellQuote(tool), kQuery, shellQuote(path), out);
    const QString findReadings =
        QStringLiteral("%1 find %2 %3 > %4").arg(shellQuote(tool), kQuery, shellQuote(path), out);
    const QString grep =
        QStringLiteral("LC_ALL=C grep -c -F -f %1 %2 > %3").arg(shellQuote(pattern), shellQuote(path), out);
    // iconv converts the whole file to UTF-8, -c dropping what does not convert, and grep then
    // counts the lines holding the word.
    const QString iconvGrep = QStringLiteral("iconv -c -f CP932 -t UTF-8 %1 | LC_ALL=C.UTF-8 grep -c %2 > %3")
                                  .arg(shellQuote(path), kFirstWord, out);
    const QString tag = QStringLiteral(" [%1]").arg(count);
    // Warms the page cache so that the warm rows below do not pay for the first read.
    readWholeFile(path);
    table.compare(
        QStringLiteral("zlrtool find --as-written, two words, vs grep -c -F one word") + tag, rounds,
        [&] { runShell(find); }, [&] { runShell(grep); }, QStringLiteral("<= 1.0x"),
        [](double o, double b) { return within(1.0, o, b); });
    table.compare(
        QStringLiteral("zlrtool find, words and their spellings, vs --as-written") + tag, rounds,
        [&] { runShell(findReadings); }, [&] { runShell(find); }, QStringLiteral("<= 1.5x"),
        [](double o, double b) { return within(1.5, o, b); });
    // Half the rounds but at least 3: rounds of 7 give 3, as 7 / 2 is 3.
    table.compare(
        QStringLiteral("zlrtool find --as-written, two words, vs iconv | grep one word") + tag, std::max(3, rounds / 2),
        [&] { runShell(find); }, [&] { runShell(iconvGrep); }, QStringLiteral("<= 0.2x"),
        [](double o, double b) { return within(0.2, o, b); });
    {
        // What every zlrtool command costs before it reads anything: the program's start.
        std::vector<double> starts;
        const QString version = QStringLiteral("%1 --version > %2").arg(shellQuote(tool), out);
        for (int i = 0; i < 5; ++i)
            starts.push_back(millisecondsOf([&] { runShell(version); }));
        // Five starts sorted, so starts[2] is their median, which one slow start does not move.
        std::sort(starts.begin(), starts.end());
        std::printf("  (zlrtool's start alone, zlrtool --version: %.1f ms)\n", starts[2]);
    }
    // The cold row: evictFile is passed to compare beside the two runs, and the baseline is one
    // plain read of the whole file, the least any search of it must cost.
    table.compare(
        QStringLiteral("zlrtool find --as-written, file not in page cache") + tag, std::max(3, rounds / 2),
        [&] { runShell(find); }, [&] { readWholeFile(path); }, QStringLiteral("<= 1.2x whole-file read"),
        [](double o, double b) { return within(1.2, o, b); }, [&] { evictFile(path); });
    QFile::remove(pattern);
    QFile::remove(path + QStringLiteral(".out"));
}

void fullTextWindowSection(Table& table, const QString& path, int count)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/zlrtool");
    const QString find =
        QStringLiteral("%1 find %2 %3 > %4")
            .arg(shellQuote(tool), kQuery, shellQuote(path), shellQuote(path + QStringLiteral(".out")));
    // Warms the file before timing, as fullTextSection does.
    readWholeFile(path);
    OpenEditor editor(path);
    double longest = 0;
    const QString tag = QStringLiteral(" [%1]").arg(count);
    // Five rounds; each of ours types the whole query and keeps the longest gap seen in any round,
    // and the last argument clears the box and handles the events that follow, so each round
    // starts from an empty list.
    table.compare(
        QStringLiteral("Search window: whole result shown, vs zlrtool find") + tag, 5,
        [&] { longest = std::max(longest, editor.searchFor(kQuery)); }, [&] { runShell(find); },
        QStringLiteral("<= 1.2x"), [](double o, double b) { return within(1.2, o, b); },
        [&] {
            editor.query->clear();
            QApplication::processEvents();
        });
    // The same event loop left idle as long shows what the machine itself adds.
    QElapsedTimer second;
    second.start();
    // With a do-nothing action and a condition that holds for 1000 ms, longestGap measures one
    // idle second of the same event loop.
    const double idle = longestGap([] {}, [&] { return second.elapsed() < 1000; });
    // The row passes on the 50 ms bound alone; idle stands beside it for comparison.
    table.add({QStringLiteral("Search window: longest gap between events (ms)") + tag, longest, idle,
               QStringLiteral("<= 50 ms (baseline: idle)"), longest <= 50});
}

int fullTextMemoryChild(const QString& path)
{
    // Runs in a process of its own, so the peak is this editor's and this search's alone.
    OpenEditor editor(path);
    editor.searchFor(kQuery);
    // The count label reads like "1234 件" once the search has ended; its first blank-separated
    // word gives 1234.
    const int hits =
        editor.search->findChild<QLabel*>(objname::fullText::Count)->text().section(QLatin1Char(' '), 0, 0).toInt();
    // One line, "peakKiB hits", which fullTextMemorySection splits on the blank.
    std::printf("%ld %d\n", peakKiB(), hits);
    return 0;
}

void fullTextMemorySection(Table& table, const QString& self, const QString& full, const QString& small)
{
    auto peak = [&](const QString& file, int* hits) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child's windows open with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // self runs again in --fulltext-memory mode on file and is waited for up to 120 s.
        p.start(self, {QStringLiteral("--fulltext-memory"), file});
        p.waitForFinished(120000);
        // QList::value gives an empty array for a missing part, so a child that printed nothing
        // reads as 0 MiB and 0 hits.
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        *hits = parts.value(1).toInt();
        return parts.value(0).toDouble() / 1024.0;
    };
    int fullHits = 0, smallHits = 0;
    const double withFull = peak(full, &fullHits);
    const double withSmall = peak(small, &smallHits);
    // A hit line ("n:name  field: snippet", about 120 characters) as a Qt string in a list.
    const double hitListMiB = double(fullHits - smallHits) * 512 / (1024.0 * 1024.0);
    std::printf("  (peak after a full-text search: 1000 recipes %.1f MiB with %d hits, 32766 recipes %.1f MiB with %d "
                "hits; their hit lists take at most %.1f MiB more)\n",
                withSmall, smallHits, withFull, fullHits, hitListMiB);
    // Passes when the full file's peak exceeds the small file's by no more than the hit list plus
    // 1 MiB.
    table.add({QStringLiteral("Peak memory after a full-text search, full vs 1000 (MiB)"), withFull, withSmall,
               QStringLiteral("growth <= hit list + 1 MiB"), withFull - withSmall <= hitListMiB + 1.0});
}

void fullTextRows(Table& table, const QString& dir, const QString& self, bool quick)
{
    const QString full = makeTextFile(dir + QStringLiteral("/text-full.zlr"), zelmora::MAX_RECORDS);
    const QString small = makeTextFile(dir + QStringLiteral("/text-1000.zlr"), 1000);
    std::printf("\nFull-text search: %d recipes with text in every field, %lld bytes; query \"%s\"\n",
                zelmora::MAX_RECORDS, QFileInfo(full).size(), qPrintable(kQuery));
    Table::header();
    // Quick runs take 3 rounds, full runs 7.
    fullTextSection(table, full, zelmora::MAX_RECORDS, quick ? 3 : 7);
    fullTextWindowSection(table, full, zelmora::MAX_RECORDS);
    fullTextMemorySection(table, self, full, small);
    // Quick runs end after the full file's rows.
    if (quick)
        return;
    std::printf("\nHow full-text search grows (the targets above are for the full file):\n");
    Table::header();
    Table growth(true);
    // The 8000-recipe file is made only here, as only the growth rows use it.
    const QString middle = makeTextFile(dir + QStringLiteral("/text-8000.zlr"), 8000);
    // Growth rows go to their own table, first for 1000 recipes and then for 8000.
    for (const auto& [path, count] : {std::pair{small, 1000}, std::pair{middle, 8000}}) {
        fullTextSection(growth, path, count, 5);
        fullTextWindowSection(growth, path, count);
    }
}

} // namespace bench
