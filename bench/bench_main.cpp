// Measures the editor's file work on a full recipe file against bare baselines.
// Usage: zelmora_bench [--quick] [--dir DIR] [--web-only | --print-only | --reading-only | --only-fulltext |
// --phone-only]
#include "backup/componentbinding.h"
#include "bench/bench_phone.h"
#include "bench/bench_print.h"
#include "bench/bench_support.h"
#include "bench/bench_web.h"
#include "bench/fulltext_bench.h"
#include "bench/reading_bench.h"
#include "editor/filecommands.h"
#include "editor/mainwindow.h"
#include "editor/recordcommands.h"
#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "store/cp932.h"
#include "store/recipe_file.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <unistd.h>

using zelmora::RECORD_LENGTH;

namespace
{

// Read size for the whole-file baseline: 8 << 20 bytes, that is 8 MiB per read call.
constexpr size_t kChunk = 8u << 20;

// Varied Japanese dish names from a few parts.
// zlrtool, built beside the bench.
QString zlrtoolPath()
{
    // zlrtool is looked for in the same folder as this executable.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zlrtool");
}

// Builds distinct names from 10 first parts and 10 second parts, plus the number itself. For
// example i = 23 gives first[3] and second[2], so "鮭のから揚げ23"; the suffix keeps names unique even
// though the parts repeat every 100.
QString dishName(int i)
{
    static const char16_t* first[] = {u"鶏", u"豚", u"牛", u"鮭", u"鯖", u"豆腐", u"茄子", u"大根", u"南瓜", u"卵"};
    static const char16_t* second[] = {u"の照り焼き", u"の味噌煮", u"のから揚げ", u"と野菜の炒め物", u"のグラタン",
                                       u"の煮物",     u"のサラダ", u"のスープ",   u"カレー",         u"の甘酢あんかけ"};
    // i must be non-negative, or the modulo gives a negative index.
    return QString::fromUtf16(first[i % 10]) + QString::fromUtf16(second[(i / 10) % 10]) + QString::number(i);
}

// Writes a file of count recipes in large blocks and returns its path.
QString makeFullFile(const QString& path, int count)
{
    // O_TRUNC lets a run reuse a path left over from an earlier file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", qPrintable(path));
    // Room for 256 records, so each pwrite below writes up to 256 slots at once.
    std::vector<char> block(size_t(RECORD_LENGTH) * 256);
    zelmora::RecipeRecord r;
    r.Method = QStringLiteral("材料を切り、炒めてから煮込む。\r\n味を調えて盛り付ける。");
    r.Ingredients = QStringLiteral("材料 適量");
    r.CreatedOn = r.UpdatedOn = 46000.5;
    // Slot 0 is the header. Its first two bytes hold the recipe count, low byte first, so only the
    // low 16 bits of count are kept; the rest of the slot stays zero.
    char header[2] = {char(count & 0xFF), char((count >> 8) & 0xFF)};
    std::vector<char> headerSlot(size_t(RECORD_LENGTH), 0);
    std::memcpy(headerSlot.data(), header, 2);
    (void)::pwrite(fd, headerSlot.data(), headerSlot.size(), 0);
    // Recipe number first + k goes to offset (first + k) * RECORD_LENGTH. With count 1000 the
    // batches start at 1, 257, 513 and 769, and the last one holds 1000 - 769 + 1 = 232 recipes.
    for (int first = 1; first <= count; first += 256) {
        const int n = std::min(256, count - first + 1);
        for (int k = 0; k < n; ++k) {
            r.DishName = dishName(first + k);
            // Recipe kinds cycle through 0 to 25.
            r.DishKind = qint16((first + k) % 26);
            // All slots in a batch share the same method, ingredients and dates; only the name and
            // kind change.
            zelmora::encodeRecord(r, block.data() + size_t(k) * RECORD_LENGTH);
        }
        (void)::pwrite(fd, block.data(), size_t(n) * RECORD_LENGTH, off_t(first) * RECORD_LENGTH);
    }
    ::fsync(fd);
    ::close(fd);
    // Everything is fsynced before returning, so no later timing pays for writing back this file.
    return path;
}

// The baseline for a delete: the cheapest way to replace the file safely, a copy made with
// cp and flushed to disk (what writing the file anew without the recipe costs at least).
void bareSafeCopy(const QString& path)
{
    // The copy is made next to the file and removed again, so only the cost of copying and syncing
    // is timed.
    const QString copy = path + QStringLiteral(".cp");
    // Runs a shell command; the single quotes around each path keep spaces from splitting the
    // arguments.
    const QByteArray command = QStringLiteral("cp '%1' '%2' && sync '%2'").arg(path, copy).toLocal8Bit();
    (void)std::system(command.constData());
    QFile::remove(copy);
}

// The baseline for storing one recipe: one slot written and flushed.
void bareSlotWrite(int fd, const std::vector<char>& slot, int n)
{
    (void)::pwrite(fd, slot.data(), slot.size(), off_t(n) * RECORD_LENGTH);
    (void)::fdatasync(fd);
}

// The least a journaled delete of recipe n writes: the moved bytes into a file beside it
// (written out before, so the flush carries data only), one flush, then the move itself.
void bareJournaledMove(const QString& path, int count, int n)
{
    // Deleting recipe n moves the count - n slots after it down one place; with n = count - 20
    // that is 20 slots.
    const qint64 len = qint64(count - n) * RECORD_LENGTH;
    const QByteArray side = QFile::encodeName(path + QStringLiteral(".side"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    const int sfd = ::open(side.constData(), O_RDWR | O_CREAT, 0600);
    // The extra 4096 bytes hold the side file's leading area, since the moved bytes are written at
    // offset 4096.
    std::vector<char> buf(size_t(len) + 4096);
    // The side file is filled and synced only once, the first time it is shorter than the buffer.
    // Later rounds then overwrite existing blocks, and fdatasync has no size change to record.
    if (::lseek(sfd, 0, SEEK_END) < off_t(buf.size())) {
        (void)::pwrite(sfd, buf.data(), buf.size(), 0);
        ::fsync(sfd);
    }
    (void)::pread(fd, buf.data(), size_t(len), off_t(n + 1) * RECORD_LENGTH);
    (void)::pwrite(sfd, buf.data(), size_t(len), 4096);
    ::fdatasync(sfd);
    (void)::pwrite(fd, buf.data(), size_t(len), off_t(n) * RECORD_LENGTH);
    ::close(sfd);
    ::close(fd);
}

// The baseline for the name list: 40 bytes of every slot read and decoded with iconv.
size_t bareNames(const QString& path, int count)
{
    // Needs a file with slots 1..count present; each read takes only the first 40 bytes of a slot.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // One converter is reused for every name, so iconv_open is paid once per call and not once per
    // recipe.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    char name[40];
    // 40 UTF-16 units are enough, because each CP932 character of one or two bytes becomes one
    // UTF-16 unit.
    char16_t out[40];
    size_t total = 0;
    for (int n = 1; n <= count; ++n) {
        (void)::pread(fd, name, sizeof name, off_t(n) * RECORD_LENGTH);
        char* in = name;
        size_t inLeft = sizeof name;
        char* o = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(cd, &in, &inLeft, &o, &outLeft);
        // Adds the bytes produced, and the sum is returned so callers can fold it into a sink.
        total += sizeof out - outLeft;
    }
    iconv_close(cd);
    ::close(fd);
    return total;
}

// Reads the whole file front to back and discards it, the floor for reading a file that is not
// cached.
void bareSequentialRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // The buffer is on the heap, because 8 MiB would not fit safely on the stack.
    std::unique_ptr<char[]> buf(new char[kChunk]);
    while (::read(fd, buf.get(), kChunk) > 0) {
    }
    ::close(fd);
}

// Drops the file's pages from the page cache so the next read comes from disk. The fdatasync comes
// first, because posix_fadvise does not drop dirty pages; a length of 0 means up to the end of the
// file.
void evict(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Writes placeholder recipes at recordCount() + 1 until the file has count again, undoing earlier
// deletes. This relies on writing one past the last number to grow the file.
void refill(zelmora::RecipeFile& file, int count)
{
    zelmora::RecipeRecord r;
    r.DishName = QStringLiteral("補充");
    while (file.recordCount() < count)
        file.writeRecord(file.recordCount() + 1, r);
}

// The pass test for a ratio target: with factor 1.2 and a baseline of 100 ms, up to 120 ms passes.
bool within(double factor, double ours, double base)
{
    return ours <= factor * base;
}

// The deleting rows lower the count, so refill is passed to each of them. It also runs once after
// each row, so the next row starts from count recipes.
void storeSection(bench::Table& table, const QString& path, int count, int rounds)
{
    zelmora::RecipeFile file;
    if (!file.open(path))
        qFatal("cannot open the bench file");
    // The tag keeps the growth table's rows for 1000 and 8000 recipes apart from the full file's.
    const QString tag = QStringLiteral(" [%1]").arg(count);

    // Deleting recipe 1 moves every later recipe, so the whole file is rewritten; that is why the
    // baseline is a full copy.
    table.compare(
        QStringLiteral("DeleteRecord(1), flushed") + tag, rounds, [&] { file.deleteRecord(1); },
        [&] { bareSafeCopy(path); }, QStringLiteral("<= 1.2x cp + sync"),
        [](double o, double b) { return within(1.2, o, b); }, [&] { refill(file, count); });
    refill(file, count);
    // Near the end the moved recipes go through the journal: their bytes written beside the
    // file and flushed, then moved.
    table.compare(
        QStringLiteral("DeleteRecord(count - 20), flushed") + tag, rounds, [&] { file.deleteRecord(count - 20); },
        [&] { bareJournaledMove(path, file.recordCount(), count - 20); },
        QStringLiteral("<= 1.2x bytes + flush + move"), [](double o, double b) { return within(1.2, o, b); },
        [&] { refill(file, count); });
    refill(file, count);

    // Adding each name length to a sink that is used afterwards keeps the reading loops' results
    // in use.
    size_t sink = 0;
    table.compare(
        QStringLiteral("Search, store part: read + decode every name") + tag, rounds * 2,
        [&] {
            file.forEachDishName(1, file.recordCount(), [&](int, const QString& name) { sink += size_t(name.size()); });
        },
        [&] { sink += bareNames(path, file.recordCount()); }, QStringLiteral("<= 1.1x"),
        [](double o, double b) { return within(1.1, o, b); });

    // At least 3 rounds even with --quick. Eviction is passed as the preparation step, so these
    // search rows read from disk.
    table.compare(
        QStringLiteral("Search, store part, file not in page cache") + tag, std::max(3, rounds / 2),
        [&] {
            file.forEachDishName(1, file.recordCount(), [&](int, const QString& name) { sink += size_t(name.size()); });
        },
        [&] { bareSequentialRead(path); }, QStringLiteral("<= 1.5x whole-file read"),
        [](double o, double b) { return within(1.5, o, b); }, [&] { evict(path); });
    (void)sink;
}

// Expects a file with at least 30000 recipes, because the read row's numbers go up to 30000.
void singleSlotSection(bench::Table& table, const QString& path)
{
    zelmora::RecipeFile file;
    file.open(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    std::vector<char> slot(static_cast<size_t>(RECORD_LENGTH));
    zelmora::RecipeRecord rec;
    int n = 1;
    // An absolute target: the baseline is shown but not used by the test.
    auto under1ms = [](double o, double) { return o < 1.0; };
    table.compare(
        QStringLiteral("ReadRecord (one recipe)"), 200, [&] { file.readRecord(n = n * 7919 % 30000 + 1, rec); },
        [&] { (void)::pread(fd, slot.data(), slot.size(), off_t(n) * RECORD_LENGTH); }, QStringLiteral("< 1 ms"),
        under1ms);
    // Writes back the record and number left over from the read row, so the slot changes in place
    // and the file size does not.
    table.compare(
        QStringLiteral("WriteRecord in place (one recipe), flushed"), 200, [&] { file.writeRecord(n, rec); },
        [&] { bareSlotWrite(fd, slot, n); }, QStringLiteral("<= 1.5x pwrite + fdatasync"),
        [](double o, double b) { return within(1.5, o, b); });
    ::close(fd);
}

void windowSection(bench::Table& table, const QString& path)
{
    // Message boxes are answered OK and file dialogs return path, so the window's commands run
    // without any user.
    platform::setMessageHook([](const QString&, int, const QString&) { return int(platform::AnswerOk); });
    platform::CommonDialog::setHook([&](const platform::CommonDialog&, bool) { return std::optional<QString>(path); });
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    std::vector<char> slot(static_cast<size_t>(RECORD_LENGTH));
    auto under1ms = [](double o, double) { return o < 1.0; };
    {
        // The window is scoped, so it is destroyed before the descriptor is closed and the hooks
        // are removed.
        MainWindow window;
        table.compare(
            QStringLiteral("Open a file and show recipe 1"), 50, [&] { window.files().open(); },
            [&] { (void)::pread(fd, slot.data(), slot.size(), RECORD_LENGTH); }, QStringLiteral("< 1 ms"), under1ms,
            [&] {
                // Closing the previous file flushes it to disk; that belongs to the close, not the open.
                window.session().store().CloseRecipeFile();
                ::sync();
            });
        // Found by object name; used below to change the recipe before each store.
        auto* name = window.findChild<QLineEdit*>(objname::editor::DishName);
        int i = 0;
        table.compare(
            QStringLiteral("StoreCurrent of an edited recipe, flushed"), 100, [&] { window.session().StoreCurrent(); },
            [&] { bareSlotWrite(fd, slot, 1); }, QStringLiteral("<= 1.5x pwrite + fdatasync"),
            [](double o, double b) { return within(1.5, o, b); },
            [&] { name->setText(QStringLiteral("肉じゃが%1").arg(++i)); });
    }
    ::close(fd);
    // An empty hook removes the override, so later code sees the normal dialogs again.
    platform::CommonDialog::setHook({});
    platform::setMessageHook({});
}

void searchSection(bench::Table& table, const QString& path, int count)
{
    // Same hooks as windowSection: OK for messages, path for the file dialog.
    platform::setMessageHook([](const QString&, int, const QString&) { return int(platform::AnswerOk); });
    platform::CommonDialog::setHook([&](const platform::CommonDialog&, bool) { return std::optional<QString>(path); });
    MainWindow window;
    window.show();
    window.files().open();
    // Deletes the list window found by its object name, so each search builds and shows a new one;
    // processEvents lets the deletion finish.
    auto closeList = [&] {
        if (QWidget* list = window.findChild<QWidget*>(objname::RecordList))
            delete list;
        QApplication::processEvents();
    };
    // Only 5 rounds, because each one builds and paints a list of every recipe.
    table.compare(
        QStringLiteral("Search command: names read, list filled and shown [%1]").arg(count), 5,
        [&] {
            window.records().search();
            // Without this the time would stop before the list is laid out and painted.
            QApplication::processEvents(); // the list is laid out and painted
        },
        [&] { bareNames(path, count); }, QStringLiteral("<= 2x"), [](double o, double b) { return within(2.0, o, b); },
        closeList);
    // Removes the last round's list before the window goes away.
    closeList();
    platform::CommonDialog::setHook({});
    platform::setMessageHook({});
}

// Peak resident memory of this process, in KiB.
long peakKiB()
{
    // Linux only: VmHWM in /proc/self/status is the peak resident size.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    // -1 when the file cannot be read or has no such line.
    return -1;
}

// Child mode: the editor with path open after a Search; prints the peak memory.
int memoryChild(const QString& path)
{
    // Runs in its own process, so the peak covers only this file's open and search and nothing
    // from other rows.
    platform::setMessageHook([](const QString&, int, const QString&) { return int(platform::AnswerOk); });
    platform::CommonDialog::setHook([&](const platform::CommonDialog&, bool) { return std::optional<QString>(path); });
    MainWindow window;
    window.show();
    window.files().open();
    window.records().search();
    QApplication::processEvents();
    // The parent reads this single number from standard output.
    std::printf("%ld\n", peakKiB());
    return 0;
}

// Child mode: an empty Qt Widgets program; prints when its first window is exposed.
int emptyWindowChild()
{
    // The smallest widget program, the baseline for the editor's start-up.
    class Probe : public QWidget
    {
    public:
        bool event(QEvent* e) override
        {
            // The timestamp is taken from a zero-delay timer after the Show event, once that event
            // has been handled; the program then quits.
            if (e->type() == QEvent::Show) {
                QTimer::singleShot(0, this, [] {
                    timespec ts;
                    clock_gettime(CLOCK_MONOTONIC, &ts);
                    // Prints in the same "shown NAME ns" form that timeWindows parses, using the
                    // main window's object name as the key the parent looks up.
                    std::printf("shown %s %lld\n", objname::MainWindow,
                                (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
                    QApplication::quit();
                });
            }
            return QWidget::event(e);
        }
    } probe;
    probe.show();
    // Runs the event loop until the probe's timer calls quit.
    return QApplication::exec();
}

// CLOCK_MONOTONIC is shared by all processes on the machine, so the children's printed times
// compare directly with this one.
long long nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Starts program with args and returns the milliseconds from start to each "shown NAME ns" line.
QMap<QString, double> timeWindows(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // The start time is taken just before the process is started, so each result also includes the
    // time to start the process.
    const long long start = nowNs();
    p.start(program, args);
    // Waits at most 20 s; a child that is still running by then gives only the lines it has
    // already printed.
    p.waitForFinished(20000);
    QMap<QString, double> shown;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "shown")
            shown[QString::fromLatin1(parts[1])] = double(parts[2].toLongLong() - start) / 1e6;
    }
    return shown;
}

void startSection(bench::Table& table, const QString& self)
{
    // The editor executable is expected next to the bench.
    const QString editor = QCoreApplication::applicationDirPath() + QStringLiteral("/zelmora");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both children run without a display, on the offscreen platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELMORA_TRACE_STARTUP"), QStringLiteral("1"));
    std::vector<double> title, main, empty;
    // Five alternating runs of each program; the medians below damp single slow starts.
    for (int i = 0; i < 5; ++i) {
        const auto e = timeWindows(self, {QStringLiteral("--empty-window")}, env);
        const auto z = timeWindows(editor, {}, env);
        // A window whose line never arrived counts as -1, so that row fails its t > 0 or m > 0
        // check.
        empty.push_back(e.value(QString::fromLatin1(objname::MainWindow), -1));
        title.push_back(z.value(QString::fromLatin1(objname::TitleWindow), -1));
        main.push_back(z.value(QString::fromLatin1(objname::MainWindow), -1));
    }
    const double base = bench::median(empty);
    const double t = bench::median(title);
    const double m = bench::median(main);
    table.add({QStringLiteral("Editor start to title window shown (ms)"), t, base,
               QStringLiteral("<= baseline + 150 ms"), t > 0 && t <= base + 150});
    table.add({QStringLiteral("Editor start to main window shown (ms)"), m, base,
               QStringLiteral("<= baseline + 2800 + 100 ms"), m > 0 && m <= base + 2900});
}

void memorySection(bench::Table& table, const QString& self, const QString& full, const QString& small,
                   const QString& empty)
{
    // Starts this program in --memory mode on one file and turns its KiB answer into MiB; an empty
    // or unreadable answer becomes 0.
    auto peak = [&](const QString& file) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(self, {QStringLiteral("--memory"), file});
        p.waitForFinished(60000);
        return p.readAllStandardOutput().trimmed().toDouble() / 1024.0;
    };
    // What the list's lines take as Qt strings: "n:" and the 40-character name, UTF-16,
    // in 16-byte heap blocks with their header, plus one list entry each.
    auto linesMiB = [](int count) {
        double bytes = 0;
        for (int n = 1; n <= count; ++n) {
            const int chars = int(QString::number(n).size()) + 1 + 40;
            bytes += ((16 + 2 * (chars + 1) + 8 + 15) / 16) * 16 + 24;
        }
        return bytes / (1024.0 * 1024.0);
    };
    const double withFull = peak(full);
    const double withSmall = peak(small);
    const double withEmpty = peak(empty);
    // What 1000 recipes add beyond their lines, measured rather than modelled; this is the
    // per-file cost the target allows on top.
    const double fixedPart = (withSmall - withEmpty) - linesMiB(1000);
    std::printf("  (peak: empty %.1f MiB, 1000 recipes %.1f MiB, 32766 recipes %.1f MiB; the lines of 32766 recipes "
                "take %.1f MiB)\n",
                withEmpty, withSmall, withFull, linesMiB(zelmora::MAX_RECORDS));
    table.add({QStringLiteral("Peak memory after Search, full file vs empty (MiB)"), withFull, withEmpty,
               QStringLiteral("growth <= lines + what 1000 recipes add"),
               withFull - withEmpty <= linesMiB(zelmora::MAX_RECORDS) + qMax(0.0, fixedPart) + 0.5});
}

void backupSection(bench::Table& table, const QString& full, const QString& dir)
{
    QString message;
    // When the component cannot be created, the reason is printed and the section adds no row.
    QObject* component = componentbinding::create(nullptr, &message);
    if (!component) {
        std::printf("  (backup component not loaded: %s)\n", qPrintable(message));
        return;
    }
    const QString target = dir + QStringLiteral("/full.zlb");
    const QString copy = dir + QStringLiteral("/full-cp.zlb");
    const QByteArray cpCommand = QStringLiteral("cp '%1' '%2' && sync '%2'").arg(full, copy).toLocal8Bit();
    table.compare(
        QStringLiteral("MakeBackup of the full file (flushed to disk)"), 5,
        [&] {
            const QString failure =
                componentbinding::run(component, "BackupFrom", full, "BackupTo", target, "MakeBackup");
            // run returns an empty string on success; any text is treated as a failure and stops
            // the bench.
            if (!failure.isEmpty())
                qFatal("backup failed: %s", qPrintable(failure));
        },
        [&] { (void)std::system(cpCommand.constData()); }, QStringLiteral("<= 1.2x cp + sync"),
        [](double o, double b) { return within(1.2, o, b); },
        [&] {
            // Removing both outputs gives each round a fresh target to write, for the backup and
            // for cp alike.
            QFile::remove(target);
            QFile::remove(copy);
        });
    QFile::remove(target);
    QFile::remove(copy);
    // The component was created here with no parent, so it is deleted here.
    delete component;
}

// The editor's file work, its search, backup, start-up and memory, on files of names.
void mainRows(bench::Table& table, const QString& dir, bool quick)
{
    QDir tmpDir(dir);
    // The full file has MAX_RECORDS recipes; every section below except the small memory files
    // works on it.
    const QString full = makeFullFile(tmpDir.filePath(QStringLiteral("full.zlr")), zelmora::MAX_RECORDS);
    std::printf("Full file: %d recipes, %lld bytes\n\n", zelmora::MAX_RECORDS, QFileInfo(full).size());
    bench::Table::header();
    storeSection(table, full, zelmora::MAX_RECORDS, quick ? 3 : 7);
    singleSlotSection(table, full);
    windowSection(table, full);
    searchSection(table, full, zelmora::MAX_RECORDS);
    backupSection(table, full, dir);
    benchweb::exportSection(table, full, dir, quick ? 1 : 3);
    benchweb::importSection(table, dir, quick ? 1 : 3);
    benchweb::jsonImportMemorySection(table, dir, zlrtoolPath());
    startSection(table, QCoreApplication::applicationFilePath());
    const QString empty = tmpDir.filePath(QStringLiteral("empty.zlr"));
    // A file with a single recipe stands for "empty" in the memory comparison.
    makeFullFile(empty, 1);
    const QString small = tmpDir.filePath(QStringLiteral("small.zlr"));
    makeFullFile(small, 1000);
    memorySection(table, QCoreApplication::applicationFilePath(), full, small, empty);
    // The full run passes rounds 3 or 7 to the print section, the same counts as with
    // --print-only.
    bench::printSection(table, dir, quick ? 3 : 7);

    // The growth rows go into a separate table, so whether they are met never affects the final
    // verdict.
    if (!quick) {
        std::printf("\nHow the costs grow (the targets above are for the full file):\n");
        bench::Table::header();
        bench::Table growth(true);
        for (int count : {1000, 8000}) {
            // The growth files get names of their own, so the full file is left unchanged.
            const QString small = makeFullFile(tmpDir.filePath(QStringLiteral("f%1.zlr").arg(count)), count);
            storeSection(growth, small, count, 5);
            searchSection(growth, small, count);
        }
    }
}

// The phone view's rows, on a full file of text made for them and removed after.
void phoneRows(bench::Table& table, const QString& dir, bool quick)
{
    // The phone rows use a text file made for them, not the full file, and it is removed after the
    // section.
    const QString text = bench::makeTextFile(QDir(dir).filePath(QStringLiteral("phone.zlr")), zelmora::MAX_RECORDS);
    bench::Table::header();
    benchphone::phoneSection(table, text, dir, quick ? 3 : 7);
    QFile::remove(text);
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is built, so the bench and its child runs need no display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("quick"), QStringLiteral("Fewer rounds and no growth table.")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder for the bench files."), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("memory"), QStringLiteral("Child mode: peak memory with a file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("empty-window"), QStringLiteral("Child mode: an empty program's first window.")});
    parser.addOption({QStringLiteral("fulltext-memory"),
                      QStringLiteral("Child mode: peak memory after a full-text search."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("only-fulltext"), QStringLiteral("Only the full-text search rows.")});
    parser.addOption({QStringLiteral("print-only"), QStringLiteral("Only the print rows (no full file is made).")});
    parser.addOption({QStringLiteral("reading-only"), QStringLiteral("Only the search words' spellings rows.")});
    parser.addOption({QStringLiteral("zlrtool-only"),
                      QStringLiteral("Only zlrtool's rows: the exports, the web import, a JSON import's memory.")});
    parser.addOption({QStringLiteral("web-only"), QStringLiteral("Only the import-web rows (no full file is made).")});
    parser.addOption({QStringLiteral("phone-only"), QStringLiteral("Only the phone view's rows.")});
    parser.process(app);
    // The child modes are checked first and return before any temporary folder is made.
    if (parser.isSet(QStringLiteral("memory")))
        return memoryChild(parser.value(QStringLiteral("memory")));
    if (parser.isSet(QStringLiteral("empty-window")))
        return emptyWindowChild();
    if (parser.isSet(QStringLiteral("fulltext-memory")))
        return bench::fullTextMemoryChild(parser.value(QStringLiteral("fulltext-memory")));
    const bool quick = parser.isSet(QStringLiteral("quick"));
    // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder with its files
    // when main returns.
    QTemporaryDir tmp(parser.isSet(QStringLiteral("dir"))
                          ? parser.value(QStringLiteral("dir")) + QStringLiteral("/zlr-bench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/zlr-bench-XXXXXX"));
    // Only the first matching "-only" option runs; for example --print-only with --web-only runs
    // just the print rows.
    if (parser.isSet(QStringLiteral("print-only"))) {
        bench::Table table;
        bench::Table::header();
        bench::printSection(table, tmp.path(), quick ? 3 : 7);
        // The exit code is 0 whether targets are met or missed; only the printed line tells.
        std::printf("\n%s\n", table.allMet() ? "All targets met." : "Some targets MISSED.");
        return 0;
    }
    if (parser.isSet(QStringLiteral("zlrtool-only"))) {
        bench::Table table;
        // The zlrtool rows need the full file, so unlike --web-only and --print-only this mode
        // builds it.
        const QString full = makeFullFile(tmp.filePath(QStringLiteral("full.zlr")), zelmora::MAX_RECORDS);
        bench::Table::header();
        benchweb::exportSection(table, full, tmp.path(), quick ? 1 : 3);
        benchweb::importSection(table, tmp.path(), quick ? 1 : 3);
        benchweb::jsonImportMemorySection(table, tmp.path(), zlrtoolPath());
        std::printf("\n%s\n", table.allMet() ? "All targets met." : "Some targets MISSED.");
        return 0;
    }
    if (parser.isSet(QStringLiteral("web-only"))) {
        bench::Table table;
        bench::Table::header();
        benchweb::importSection(table, tmp.path(), quick ? 1 : 3);
        std::printf("\n%s\n", table.allMet() ? "All targets met." : "Some targets MISSED.");
        return 0;
    }
    if (parser.isSet(QStringLiteral("phone-only"))) {
        bench::Table table;
        phoneRows(table, tmp.path(), quick);
        std::printf("\n%s\n", table.allMet() ? "All targets met." : "Some targets MISSED.");
        return 0;
    }
    if (parser.isSet(QStringLiteral("reading-only"))) {
        bench::Table table;
        bench::Table::header();
        bench::readingSection(table, quick ? 5 : 15);
        std::printf("\n%s\n", table.allMet() ? "All targets met." : "Some targets MISSED.");
        return 0;
    }

    bench::Table table;
    // --only-fulltext skips the main and phone rows, but the full-text and reading rows still run.
    if (!parser.isSet(QStringLiteral("only-fulltext")))
        mainRows(table, tmp.path(), quick);
    bench::fullTextRows(table, tmp.path(), QCoreApplication::applicationFilePath(), quick);
    bench::readingSection(table, quick ? 5 : 15);
    if (!parser.isSet(QStringLiteral("only-fulltext")))
        phoneRows(table, tmp.path(), quick);
    // The verdict covers only the rows in this table, so the growth rows made by mainRows are not
    // part of it.
    std::printf("\n%s\n", table.allMet() ? "All targets met." : "Some targets MISSED.");
    return 0;
}
