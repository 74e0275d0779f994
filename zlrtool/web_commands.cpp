#include "web_commands.h"

#include "field_report.h"
#include "oledate.h"
#include "recipe_append.h"
#include "recipe_file.h"
#include "schema_export.h"
#include "schema_import.h"
#include "zlrtool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zlrtool
{
namespace
{

using zelmora::RecipeRecord;

void say(QIODevice& dev, const QString& text)
{
    dev.write(text.toUtf8());
}

QString shownName(const RecipeRecord& rec)
{
    return zelmora::shownText(rec.DishName).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Every recipe of the file, decoded as the editor shows it; the callback may stop early by
// returning false. False when the file could not be read.
bool forEachRecipe(zelmora::RecipeFile& file, const std::function<bool(int, const RecipeRecord&)>& visit)
{
    const int count = file.recordCount();
    int done = 0;
    bool go = true;
    const bool ok = file.forEachSlot(2, count + 1, [&](int slot, const char* data, qsizetype len) {
        done = slot - 1;
        if (go)
            go = visit(done, zelmora::decodeRecordTrimmed(data, len));
    });
    // Recipes the header counts past the end of the file read as blank, as in the editor.
    for (const RecipeRecord blank = zelmora::decodeRecordTrimmed(nullptr, 0); ok && go && done < count;)
        go = visit(++done, blank);
    return ok;
}

} // namespace

int importWeb(const QStringList& pages, const QString& path, QIODevice& out, QIODevice& err)
{
    const double now = zelmora::oleNow();
    QList<RecipeRecord> recipes;
    QStringList sources;
    int status = Ok;
    for (const QString& page : pages) {
        const zelmora::web::FileRecipes found = zelmora::web::recipesFromFile(page, now);
        for (const QString& note : found.notes)
            say(err, QStringLiteral("zlrtool: %1: skipped: %2\n").arg(page, note));
        if (!found.error.isEmpty()) {
            say(err, QStringLiteral("zlrtool: %1: %2; nothing imported from it\n").arg(page, found.error));
            status = Failed;
            continue;
        }
        for (const RecipeRecord& rec : found.recipes) {
            recipes << rec;
            sources << page;
        }
    }
    if (recipes.isEmpty()) {
        say(err, QStringLiteral("zlrtool: %1: no recipe to import; the file was not changed\n").arg(path));
        return Failed;
    }

    int before = 0, after = 0;
    QString error;
    QString report;
    const bool ok = appendRecipes(
        path, recipes,
        [&](int n, const RecipeRecord& rec, const zelmora::EncodeReport& encoded) {
            const QString who =
                QStringLiteral("recipe %1 (\"%2\") from %3").arg(n).arg(shownName(rec), sources[n - before - 1]);
            report += who + QLatin1Char('\n');
            if (!encoded.cut && !encoded.replaced)
                return;
            for (const zelmora::web::FieldIssue& issue : zelmora::web::fieldIssues(rec)) {
                if (issue.cut)
                    report += QStringLiteral("  %1 was cut to its %2 bytes\n")
                                  .arg(QLatin1String(issue.field->key))
                                  .arg(issue.field->width);
                if (!issue.replaced.isEmpty())
                    report +=
                        QStringLiteral("  %1: characters that code page 932 cannot hold were stored as \"?\": %2\n")
                            .arg(QLatin1String(issue.field->key), issue.replaced);
            }
        },
        &before, &after, &error);
    if (!ok) {
        say(err, QStringLiteral("zlrtool: %1: %2; nothing was imported\n").arg(path, error));
        return Failed;
    }
    const int added = after - before;
    report += QStringLiteral("imported %1 %2 into %3 as %4; it now holds %5\n")
                  .arg(added)
                  .arg(added == 1 ? QStringLiteral("recipe") : QStringLiteral("recipes"))
                  .arg(path)
                  .arg(added == 1 ? QStringLiteral("recipe %1").arg(after)
                                  : QStringLiteral("recipes %1 to %2").arg(before + 1).arg(after))
                  .arg(after);
    say(out, report);
    return status;
}

bool exportSchema(zelmora::RecipeFile& file, QIODevice& out)
{
    QByteArray buf;
    buf.reserve(2 << 20);
    buf += '[';
    bool first = true;
    bool written = true;
    const bool ok = forEachRecipe(file, [&](int, const RecipeRecord& rec) {
        buf += first ? "\n  " : ",\n  ";
        first = false;
        buf += zelmora::web::schemaJson(rec, "  ");
        if (buf.size() >= (1 << 20)) {
            written = out.write(buf) == buf.size();
            buf.clear();
        }
        return written;
    });
    buf += first ? "]\n" : "\n]\n";
    return ok && written && out.write(buf) == buf.size();
}

int exportHtml(zelmora::RecipeFile& file, const QString& folder, QIODevice& out, QIODevice& err)
{
    auto failed = [&](const QString& what) {
        say(err, QStringLiteral("zlrtool: %1: %2\n").arg(folder, what));
        return Failed;
    };
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot make the folder"));
    const QDir dir(folder);
    // Each page is written whole to a temporary file and renamed into place, so a page of an
    // earlier export is either kept or replaced, never left half-written.
    auto writePage = [&](const QString& name, const QByteArray& html, QString* error) {
        QTemporaryFile temp(dir.filePath(QStringLiteral(".") + name + QStringLiteral(".XXXXXX")));
        if (!temp.open() || temp.write(html) != html.size() || !temp.flush()) {
            *error = temp.errorString();
            return false;
        }
        (void)temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther);
        if (::rename(QFile::encodeName(temp.fileName()).constData(),
                     QFile::encodeName(dir.filePath(name)).constData()) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        temp.setAutoRemove(false);
        return true;
    };

    zelmora::web::IndexPage index(QStringLiteral("レシピの一覧（%1）").arg(QFileInfo(file.path()).fileName()));
    QString error;
    int pages = 0;
    const bool read = forEachRecipe(file, [&](int n, const RecipeRecord& rec) {
        if (!writePage(zelmora::web::recipePageName(n), zelmora::web::recipePage(rec, QStringLiteral("index.html")),
                       &error)) {
            error = QStringLiteral("cannot write %1: %2").arg(zelmora::web::recipePageName(n), error);
            return false;
        }
        index.add(n, rec);
        ++pages;
        return true;
    });
    if (!error.isEmpty())
        return failed(error);
    if (!read) {
        say(err, QStringLiteral("zlrtool: %1: read failed: %2\n").arg(file.path(), file.errorString()));
        return Failed;
    }
    if (!writePage(QStringLiteral("index.html"), index.finish(), &error))
        return failed(QStringLiteral("cannot write index.html: ") + error);
    // One flush of the whole file system instead of one per page.
    const int fd = ::open(QFile::encodeName(dir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        return failed(QStringLiteral("cannot flush the pages to disk"));
    say(out, QStringLiteral("wrote %1 recipe %2 and index.html into %3\n")
                 .arg(pages)
                 .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                 .arg(folder));
    return Ok;
}

} // namespace zlrtool
