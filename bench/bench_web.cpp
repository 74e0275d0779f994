/*
 * Benchmarks zlrtool's export, JSON import and web import against baselines built from plain
 * system calls or from the libraries the tool uses. exportSection times each export format against
 * bareDecodeAll, which reads the record file in large blocks and converts every text field with
 * iconv. It times the html export a second time against decoding plus writing as many files of the
 * mean page size. jsonImportMemorySection writes about 64 MiB of JSON, runs the zlrtool binary as
 * a child process and samples its peak resident memory from /proc. importSection writes 1000
 * generated pages as HTML and MHTML through makePage and asMhtml, and times import-web against
 * parsing them with libxml2 alone.
 */
#include "bench/bench_web.h"
#include "recipeweb/mhtml.h"

#include "store/recipe_record.h"
#include "zlrtool/pages.h"
#include "zlrtool/zlrtool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <libxml/HTMLparser.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchweb
{
namespace
{

using zelmora::RECORD_LENGTH;
namespace field = zelmora::field;

// The baseline for an export: every field of every recipe read and decoded, nothing written.
size_t bareDecodeAll(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // Text fields are converted from CP932 into UTF-16LE, the encoding of QString.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    const size_t slots = 556; // about 8 MiB
    // Each pread fills up to 556 slots at once, which keeps the number of reads small for a file
    // of 32766 records.
    std::unique_ptr<char[]> buf(new char[slots * RECORD_LENGTH]);
    // Sized by MethodWidth in UTF-16 units; outLeft hands iconv the same capacity in bytes.
    std::unique_ptr<char16_t[]> out(new char16_t[field::MethodWidth]);
    const struct {
        int offset, width;
    } texts[] = {{field::DishNameOffset, field::DishNameWidth},       {field::Note1Offset, field::Note1Width},
                 {field::IngredientsOffset, field::IngredientsWidth}, {field::MethodOffset, field::MethodWidth},
                 {field::NutrientsOffset, field::NutrientsWidth},     {field::Note2Offset, field::Note2Width}};
    size_t total = 0;
    // Reading starts one record length into the file, so the first record-sized block is never
    // decoded.
    off_t pos = RECORD_LENGTH;
    for (;;) {
        const ssize_t got = ::pread(fd, buf.get(), slots * RECORD_LENGTH, pos);
        // A result of zero (end of file) or a negative one (error) ends the loop.
        if (got <= 0)
            break;
        pos += got;
        // Only whole slots are decoded, so the inner loop stops at the last complete slot in the
        // block.
        for (ssize_t at = 0; at + RECORD_LENGTH <= got; at += RECORD_LENGTH) {
            const char* slot = buf.get() + at;
            for (const auto& t : texts) {
                size_t len = size_t(t.width);
                // Fields are padded with spaces to a fixed width, so a width-40 field holding 10
                // bytes of text and 30 spaces converts only 10 bytes.
                while (len > 0 && slot[t.offset + len - 1] == ' ')
                    --len;
                char* in = const_cast<char*>(slot + t.offset);
                char* o = reinterpret_cast<char*>(out.get());
                // Each field gets the whole buffer again; the bytes written are the capacity minus
                // what iconv leaves in outLeft.
                size_t outLeft = size_t(field::MethodWidth) * 2;
                // The return value is not checked, and whatever was converted is counted.
                iconv(cd, &in, &len, &o, &outLeft);
                total += size_t(field::MethodWidth) * 2 - outLeft;
            }
            double stamps[2];
            // Each date is read as 8 bytes copied into a double, starting 2 bytes into its field.
            std::memcpy(&stamps[0], slot + field::CreatedOnOffset + 2, 8);
            std::memcpy(&stamps[1], slot + field::UpdatedOnOffset + 2, 8);
            // The kind byte and the dates feed the returned total, so every read contributes to
            // the result.
            total += size_t(slot[field::DishKindOffset]) + size_t(stamps[0] + stamps[1]);
        }
    }
    iconv_close(cd);
    ::close(fd);
    return total;
}

// A saved recipe page of about 200 KB: navigation, article text, site scripts and styles
// around one JSON-LD recipe, as such pages are.
QByteArray makePage(int i)
{
    // Page i differs from the others only by its number in the title and in the recipe's name.
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">\n<title>レシピ " +
                      QByteArray::number(i) + "</title>\n<style>";
    // 300 style rules, 400 script lines and 200 navigation links make up the bulk that surrounds
    // the recipe data.
    for (int k = 0; k < 300; ++k)
        page += ".c" + QByteArray::number(k) + "{margin:0 auto;padding:4px 8px;color:#333;font-size:14px}\n";
    page += "</style>\n<script>";
    for (int k = 0; k < 400; ++k)
        page +=
            "window.dataLayer=window.dataLayer||[];dataLayer.push({event:'view',id:" + QByteArray::number(k) + "});\n";
    // The JSON-LD block is the page's only recipe data, and its description holds HTML with an
    // entity.
    page +=
        "</script>\n<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Recipe\","
        "\"name\":\"鶏の照り焼き " +
        QByteArray::number(i) +
        "\",\"description\":\"<p>甘辛いたれで&amp;ごはんが進む。</p>\",\"recipeCategory\":\"鶏肉\","
        "\"recipeYield\":\"2人分\",\"prepTime\":\"PT10M\",\"cookTime\":\"PT20M\","
        "\"author\":{\"@type\":\"Person\",\"name\":\"台所 花子\"},\"datePublished\":\"2024-05-01T10:00:00+09:00\","
        "\"recipeIngredient\":[\"鶏もも肉 1枚\",\"しょうゆ 大さじ2\",\"みりん 大さじ2\",\"砂糖 小さじ1\"],"
        "\"recipeInstructions\":[{\"@type\":\"HowToStep\",\"text\":\"鶏肉に塩をふる。\"},"
        "{\"@type\":\"HowToStep\",\"text\":\"皮目から焼く。\"},{\"@type\":\"HowToStep\",\"text\":\"たれを絡める。\"}],"
        "\"nutrition\":{\"@type\":\"NutritionInformation\",\"calories\":\"420 kcal\"}}</script>\n</head>\n<body>\n";
    page += "<nav><ul>";
    for (int k = 0; k < 200; ++k)
        page += "<li class=\"c" + QByteArray::number(k) + "\"><a href=\"/category/" + QByteArray::number(k) +
                "\">カテゴリー" + QByteArray::number(k) + "</a></li>";
    page += "</ul></nav>\n<main>";
    // The same block of paragraphs is repeated until the page passes 195000 bytes; the closing
    // tags bring it to about 200 KB.
    while (page.size() < 195000)
        page += "<div class=\"c1\"><p>フライパンに油を熱し、鶏肉の皮目を下にして入れ、中火で焼き色がつくまで焼きます。"
                "&nbsp;<span class=\"note\">ふたをして弱火で5分。</span></p><img src=\"/img/a.jpg\" alt=\"\"></div>\n";
    page += "</main>\n</body></html>\n";
    return page;
}

// The page as the browser saves it as one file: a multipart/related message whose page part
// is quoted-printable, lines of at most 76 characters.
QByteArray asMhtml(const QByteArray& page, int i)
{
    // The boundary includes i, so each file's boundary differs.
    const QByteArray boundary = "----MultipartBoundary--bench" + QByteArray::number(i) + "----";
    QByteArray out = "From: <Saved by Blink>\r\nSnapshot-Content-Location: https://recipes.example/" +
                     QByteArray::number(i) +
                     "\r\nSubject: bench\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                     "\ttype=\"text/html\";\r\n\tboundary=\"" +
                     boundary + "\"\r\n\r\n\r\n--" + boundary +
                     "\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                     "Content-Location: https://recipes.example/" +
                     QByteArray::number(i) + "\r\n\r\n";
    // Reserving three times the page covers the worst case, where every byte becomes =XX.
    out.reserve(out.size() + page.size() * 3);
    int column = 0;
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : page) {
        const auto c = static_cast<unsigned char>(ch);
        // A line feed becomes a CRLF hard line break and resets the column; it is never escaped.
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        // Printable ASCII other than '=', plus space, passes unchanged; every other byte,
        // including each byte of UTF-8 Japanese text and any tab or CR, becomes =XX.
        const bool plain = (c >= 33 && c <= 126 && c != '=') || c == ' ';
        const int width = plain ? 1 : 3;
        // A soft break "=\r\n" is written when the next unit would pass column 75, so a line with
        // its '=' stays within 76 characters; at column 73, a 3-character escape breaks first.
        if (column + width > 75) {
            out += "=\r\n";
            column = 0;
        }
        if (plain) {
            out += char(c);
        } else {
            out += '=';
            // High nibble first: byte 0xE3 becomes "=E3".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        column += width;
    }
    // The closing boundary ends with "--".
    out += "\r\n\r\n--" + boundary + "--\r\n";
    return out;
}

QString devNull()
{
    return QStringLiteral("/dev/null");
}

} // namespace

void exportSection(bench::Table& table, const QString& path, const QString& dir, int rounds)
{
    // Baseline results are summed here so their work is used.
    size_t sink = 0;
    // The html format writes a page per recipe into a folder, made anew before each run.
    const QString folder = dir + QStringLiteral("/html");
    // Each run is in process with kPagesInProcess; its output goes to /dev/null, and the error
    // buffer is reported if the command fails.
    const auto runExport = [](const QStringList& args) {
        QFile out(devNull());
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        if (zlrtool::run(args, out, err, nullptr, zlrtool::kPagesInProcess) != 0)
            qFatal("export failed: %s", err.data().constData());
    };
    // Only the html format takes --output, a folder that receives one page per recipe.
    const QStringList htmlArgs{QStringLiteral("export"),   path,  QStringLiteral("--format"), QStringLiteral("html"),
                               QStringLiteral("--output"), folder};
    // These four formats write to out, which is /dev/null.
    for (const char* format : {"json", "csv", "text", "schema"}) {
        const QStringList args{QStringLiteral("export"), path, QStringLiteral("--format"), QLatin1String(format)};
        table.compare(
            QStringLiteral("zlrtool export --format %1 [32766]").arg(QLatin1String(format)), rounds,
            [&] { runExport(args); }, [&] { sink += bareDecodeAll(path); }, QStringLiteral("<= 2x read + decode all"),
            [](double o, double b) { return o <= 2.0 * b; });
    }
    // The last lambda removes the folder before every timed run, both ours and the baseline.
    table.compare(
        QStringLiteral("zlrtool export --format html [32766]"), rounds, [&] { runExport(htmlArgs); },
        [&] { sink += bareDecodeAll(path); }, QStringLiteral("<= 2x read + decode all"),
        [](double o, double b) { return o <= 2.0 * b; }, [&] { QDir(folder).removeRecursively(); });
    // A page per recipe is a file per recipe: the html export is also held against reading and
    // decoding every field plus making as many files of the pages' mean size, written whole and
    // flushed once, as the export does.
    qint64 bytes = 0;
    int files = 0;
    // One untimed export counts the pages and their bytes; the mean page size is bytes divided by
    // files.
    runExport(htmlArgs);
    for (const QFileInfo& page : QDir(folder).entryInfoList(QDir::Files)) {
        bytes += page.size();
        ++files;
    }
    // With no files the page is empty, and the loop below writes nothing.
    const QByteArray meanPage(files ? int(bytes / files) : 0, 'x');
    const QString plain = dir + QStringLiteral("/plain");
    table.compare(
        QStringLiteral("zlrtool export --format html [32766], per file"), rounds, [&] { runExport(htmlArgs); },
        [&] {
            sink += bareDecodeAll(path);
            // The folder is made again on each run because prepare deletes it.
            QDir().mkpath(plain);
            const QByteArray base = QFile::encodeName(plain) + "/page-";
            for (int i = 0; i < files; ++i) {
                const QByteArray name = base + QByteArray::number(i) + ".html";
                // O_TRUNC overwrites any existing file, and each page goes out in a single write.
                const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 || ::write(fd, meanPage.constData(), size_t(meanPage.size())) != meanPage.size())
                    qFatal("cannot write the plain pages");
                ::close(fd);
            }
            // One syncfs on the folder's file system flushes every page at the end rather than
            // file by file.
            const int dirFd = ::open(QFile::encodeName(plain).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd < 0 || ::syncfs(dirFd) != 0)
                qFatal("cannot flush the plain pages");
            ::close(dirFd);
        },
        QStringLiteral("<= 2x decode + as many files"), [](double o, double b) { return o <= 2.0 * b; },
        [&] {
            // Both folders are removed before each timed run, so neither side writes over existing
            // files.
            QDir(folder).removeRecursively();
            QDir(plain).removeRecursively();
        });
    // The final cleanup after the last row.
    QDir(folder).removeRecursively();
    QDir(plain).removeRecursively();
    (void)sink;
}

void jsonImportMemorySection(bench::Table& table, const QString& dir, const QString& zlrtoolPath)
{
    // A JSON export of 64 MiB: recipes with every text field holding Japanese text, as
    // export writes them.
    const QString json = dir + QStringLiteral("/import.json");
    {
        QFile f(json);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the bench JSON");
        const QString kana = QStringLiteral("しょうゆとみりんで甘辛く煮る。鶏もも肉じゃがいも玉ねぎにんじん");
        // Characters are picked from kana at (n * 7 + k * 3) modulo its length, so each recipe's
        // texts differ; for n = 1 and k = 0 the index is 7.
        auto text = [&](int n, int chars) {
            QString t;
            t.reserve(chars);
            for (int k = 0; t.size() < chars; ++k)
                t += kana.at((n * 7 + k * 3) % kana.size());
            return "\"" + t.toUtf8() + "\""; // nothing in it to escape
        };
        QByteArray all = "{\n    \"format\": \"zelmora-recipes\",\n    \"version\": 1,\n    \"recipes\": [";
        // Recipes are appended until the text reaches 64 MiB (64 << 20 bytes); the last recipe can
        // take it a little past.
        for (int n = 1; all.size() < (qint64(64) << 20); ++n) {
            // A comma goes before every recipe after the first, which keeps the array valid JSON.
            all += n == 1 ? "\n        {" : ",\n        {";
            all += "\n            \"CreatedOn\": \"2024-05-01T10:00:00\",\n            \"DishKind\": 3,";
            all += "\n            \"DishName\": " + text(n, 18) + ",";
            all += "\n            \"Ingredients\": " + text(n, 300) + ",";
            all += "\n            \"Method\": " + text(n, 2500) + ",";
            all += "\n            \"Note1\": " + text(n, 120) + ",";
            all += "\n            \"Note2\": " + text(n, 120) + ",";
            all += "\n            \"Nutrients\": " + text(n, 200) + ",";
            all += "\n            \"Number\": " + QByteArray::number(n) + ",";
            all += "\n            \"UpdatedOn\": \"2024-05-02T10:00:00\"\n        }";
        }
        all += "\n    ]\n}\n";
        if (f.write(all) != all.size())
            qFatal("cannot write the bench JSON");
    }
    // The file's real size in MiB serves as both the baseline column and the measure for the
    // target.
    const double jsonMiB = double(QFileInfo(json).size()) / (1024 * 1024);
    const QString target = dir + QStringLiteral("/imported-json.zlr");
    // Removed so the import creates a new file.
    QFile::remove(target);

    // The real program in a process of its own. Its peak resident memory is read from
    // /proc (VmHWM, the high-water mark of its own address space) while it runs: the
    // rusage of a spawned child would count this process's memory too, which the child
    // shares until it runs the program. The JSON is held to the end, so the last reading
    // before it exits holds the peak.
    const QByteArray program = QFile::encodeName(zlrtoolPath);
    const QByteArray in = QFile::encodeName(json), out = QFile::encodeName(target);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("import"),
                    const_cast<char*>(in.constData()), const_cast<char*>(out.constData()), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, and standard error is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // posix_spawn takes argv[0] as a path without searching PATH, so zlrtoolPath must name the
    // file itself.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
        qFatal("cannot start %s", program.constData());
    posix_spawn_file_actions_destroy(&actions);
    const QString statusPath = QStringLiteral("/proc/%1/status").arg(pid);
    double peakMiB = 0;
    int status = 0;
    for (;;) {
        QFile proc(statusPath);
        if (proc.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = proc.readAll().split('\n');
            // A reading counts only once Name shows zlrtool, so samples taken before the child has
            // started the program are skipped.
            bool isProgram = false;
            for (const QByteArray& line : lines)
                if (line.startsWith("Name:"))
                    isProgram = line.mid(5).trimmed() == "zlrtool";
            for (const QByteArray& line : lines)
                if (isProgram && line.startsWith("VmHWM:"))
                    peakMiB = qMax(peakMiB, line.mid(6).trimmed().split(' ').first().toDouble() / 1024);
        }
        // The status is read before each WNOHANG poll, because the /proc entry is gone once the
        // child has been reaped.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            qFatal("cannot wait for zlrtool import");
        // About 2 ms between samples.
        usleep(2000);
    }
    // A nonzero exit or an exit by signal is fatal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("zlrtool import failed");
    // Met when the peak is at most twice the JSON's size, so a 64 MiB file allows 128 MiB.
    table.add({QStringLiteral("zlrtool import of a %1 MiB JSON: peak memory (MiB)").arg(qRound(jsonMiB)), peakMiB,
               jsonMiB, QStringLiteral("<= 2x the JSON's size"), peakMiB <= 2 * jsonMiB});
    QFile::remove(target);
    QFile::remove(json);
}

void importSection(bench::Table& table, const QString& dir, int rounds)
{
    const QString pages = dir + QStringLiteral("/pages");
    QDir().mkpath(pages);
    QStringList htmlFiles, mhtmlFiles;
    // Each of the 1000 pages is written both as HTML and as MHTML.
    for (int i = 0; i < 1000; ++i) {
        const QByteArray page = makePage(i);
        QFile html(QStringLiteral("%1/page-%2.html").arg(pages).arg(i));
        QFile mhtml(QStringLiteral("%1/page-%2.mhtml").arg(pages).arg(i));
        if (!html.open(QIODevice::WriteOnly) || html.write(page) < 0 || !mhtml.open(QIODevice::WriteOnly) ||
            mhtml.write(asMhtml(page, i)) < 0)
            qFatal("cannot write the bench pages");
        htmlFiles << html.fileName();
        mhtmlFiles << mhtml.fileName();
    }
    const QString target = dir + QStringLiteral("/imported.zlr");
    size_t sink = 0;
    // The baseline of both rows: libxml2's parser alone on the pages themselves.
    const auto parseAlone = [&] {
        for (const QString& name : std::as_const(htmlFiles)) {
            QFile f(name);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            // The parser set up as the import sets it up.
            xmlDoc* doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                             HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
            // Each successful parse adds one to sink.
            sink += doc ? 1 : 0;
            xmlFreeDoc(doc);
        }
    };
    // An MHTML file is a MIME message to take apart first: its row's baseline is GMime's reading
    // of each file's page (through the import's own call of it) and libxml2's parse of the page.
    const auto mhtmlAlone = [&] {
        for (const QString& name : std::as_const(mhtmlFiles)) {
            QFile f(name);
            f.open(QIODevice::ReadOnly);
            zelmora::web::MhtmlPage page;
            // A page that fails to read is fatal, so the baseline always covers all 1000 files.
            if (!zelmora::web::readMhtml(f.readAll(), &page, nullptr))
                qFatal("cannot read the bench MHTML");
            xmlDoc* doc = htmlReadMemory(page.html.constData(), int(page.html.size()), nullptr, "UTF-8",
                                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                             HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
            sink += doc ? 1 : 0;
            xmlFreeDoc(doc);
        }
    };
    // files refers to the two lists above, which outlive the loop.
    const struct {
        QString title;
        const QStringList& files;
        std::function<void()> baseline;
        QString target;
    } rows[] = {{QStringLiteral("zlrtool import-web of 1000 pages of 200 KB"), htmlFiles, parseAlone,
                 QStringLiteral("<= 1.5x libxml2 parse alone")},
                {QStringLiteral("zlrtool import-web of the same 1000 as MHTML (QP)"), mhtmlFiles, mhtmlAlone,
                 QStringLiteral("<= 1.5x GMime + libxml2 alone")}};
    for (const auto& row : rows) {
        // The arguments are import-web, then every page, and the target file last.
        const QStringList args = QStringList{QStringLiteral("import-web")} + row.files + QStringList{target};
        table.compare(
            row.title, rounds,
            [&] {
                QFile out(devNull());
                QBuffer err;
                out.open(QIODevice::WriteOnly);
                err.open(QIODevice::WriteOnly);
                if (zlrtool::run(args, out, err, nullptr, zlrtool::kPagesInProcess) != 0)
                    qFatal("import-web failed: %s", err.data().constData());
            },
            row.baseline, row.target, [](double o, double b) { return o <= 1.5 * b; }, [&] { QFile::remove(target); });
        // The target is removed after each row so that the next row starts without it.
        QFile::remove(target);
    }
    // All the generated pages are deleted together with their folder.
    QDir(pages).removeRecursively();
    (void)sink;
}

} // namespace benchweb
