#include "command.h"
#include "cp932.h"
#include "dish_kinds.h"
#include "formats/json_reader.h"
#include "output.h"
#include "recipe_fields.h"
#include "recipe_file.h"
#include "safe_replace.h"
#include "zlrtool.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zlrtool
{

namespace
{

using zelmora::RecipeFile;
using zelmora::RecipeRecord;

// Says which fields of recipe n, just written with the report whole, were not stored as given.
void reportFields(int n, const RecipeRecord& rec, const zelmora::EncodeReport& whole, Output& out)
{
    const QString who = QStringLiteral("recipe %1 (\"%2\"): ").arg(n).arg(oneLine(rec.DishName));
    // The record's report does not name the fields; encode them one by one only when it found something.
    QByteArray scratch(whole.cut || whole.replaced ? field::MethodWidth : 0, '\0');
    for (const TextField& f : kTextFields) {
        if (scratch.isEmpty())
            break;
        bool replaced = false, cut = false;
        zelmora::cp932::encodeField(rec.*f.member, scratch.data(), f.width, &replaced, &cut);
        if (cut)
            out << who << f.key << " was cut to its " << f.width << " bytes\n";
        if (replaced)
            out << who << f.key << " had characters that code page 932 cannot hold; they were stored as \"?\"\n";
    }
    if (!zelmora::isListedDishKind(rec.DishKind))
        out << who << "DishKind " << rec.DishKind << " is outside the list\n";
}

bool copyFile(const QString& from, QFile& to, QString* error)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly)) {
        *error = src.errorString();
        return false;
    }
    QByteArray buf(8 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = src.read(buf.data(), buf.size());
        if (got < 0) {
            *error = src.errorString();
            return false;
        }
        if (got == 0)
            return true;
        if (to.write(buf.constData(), got) != got) {
            *error = to.errorString();
            return false;
        }
    }
}

int import(const Invocation& call)
{
    const QString& jsonPath = call.args.positionals[0];
    const QString& path = call.args.positionals[1];
    Output& out = call.out;
    Output& err = call.err;
    QIODevice* in = call.in;
    auto failed = [&](const QString& who, const QString& what) {
        err << "zlrtool: " << who << ": " << what << '\n';
        return Failed;
    };

    QByteArray json;
    if (jsonPath == QLatin1String("-")) {
        if (!in)
            return failed(QStringLiteral("-"), QStringLiteral("no standard input"));
        json = in->readAll();
    } else {
        QFile f(jsonPath);
        if (!f.open(QIODevice::ReadOnly))
            return failed(jsonPath, QStringLiteral("cannot read: ") + f.errorString());
        json = f.readAll();
    }
    QList<RecipeRecord> recipes;
    QString jsonError;
    if (!readRecipesJson(json, &recipes, &jsonError))
        return failed(jsonPath, jsonError);

    // Write beside the real file, so the rename replaces it and does not cross file systems.
    const QFileInfo info(path);
    const bool exists = info.exists();
    const QString target = exists ? info.canonicalFilePath() : info.absoluteFilePath();
    if (exists && !QFileInfo(target).isFile())
        return failed(path, QStringLiteral("not a recipe file (not a regular file)"));

    // Holding the editor's lock on the old file keeps the editor from opening it meanwhile.
    RecipeFile old;
    if (exists) {
        if (!old.open(target)) {
            if (old.error() == RecipeFile::Error::Locked)
                return failed(path, QStringLiteral("is open in the editor; close it there first"));
            return failed(path, QStringLiteral("cannot open: ") + old.errorString());
        }
        if (old.isReadOnly())
            return failed(path, QStringLiteral("cannot write: permission denied"));
    }
    if (old.recordCount() + recipes.size() > zelmora::MAX_RECORDS)
        return failed(path, QStringLiteral("holds %1 recipes; %2 more would pass the limit of %3")
                                .arg(old.recordCount())
                                .arg(recipes.size())
                                .arg(zelmora::MAX_RECORDS));

    zelmora::SafeReplace replace(target);
    if (!replace.begin())
        return failed(
            path,
            QStringLiteral("cannot create a temporary file in %1: %2").arg(replace.folder(), replace.errorString()));
    if (exists) {
        QFile temp;
        QString copyError;
        if (!temp.open(replace.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return failed(path, QStringLiteral("cannot write: ") + temp.errorString());
        if (!copyFile(target, temp, &copyError))
            return failed(path, QStringLiteral("cannot copy: ") + copyError);
        if (!temp.flush())
            return failed(path, QStringLiteral("cannot write: ") + temp.errorString());
    }

    RecipeFile copy;
    if (!copy.open(replace.temporaryPath()))
        return failed(path, QStringLiteral("cannot write: ") + copy.errorString());
    copy.setUnshared();
    const int before = copy.recordCount();
    for (const RecipeRecord& rec : recipes) {
        const int n = copy.recordCount() + 1;
        zelmora::EncodeReport report;
        if (!copy.writeRecord(n, rec, &report))
            return failed(path, QStringLiteral("cannot write: ") + copy.errorString());
        reportFields(n, rec, report, out);
    }
    if (!copy.commit())
        return failed(path, QStringLiteral("cannot write: ") + copy.errorString());
    if (!replace.commit())
        return failed(path, QStringLiteral("cannot replace: ") + replace.errorString());
    old.close();

    const int added = int(recipes.size());
    out << "imported " << added << (added == 1 ? " recipe" : " recipes") << " into " << path;
    if (added == 1)
        out << " as recipe " << copy.recordCount();
    else if (added > 1)
        out << " as recipes " << before + 1 << " to " << copy.recordCount();
    out << "; it now holds " << copy.recordCount() << '\n';
    return Ok;
}

} // namespace

extern const Command importCommand = {
    .name = "import",
    .arguments = "JSON FILE",
    .summary = "append the recipes of a JSON export to FILE",
    .details = QStringLiteral(R"(Appends the recipes of JSON (a "zlrtool export" file, or "-" for standard input) to the
recipe file FILE, creating FILE if it is missing, and writes the new recipe count into
its header. Texts are cut to their field widths as the editor cuts them; every field
that was cut or had characters replaced by "?" is reported.

Each recipe is an object with the text fields DishName, Note1, Ingredients, Method,
Nutrients and Note2, the dish kind DishKind (an index; or DishKindName, a name from the
list) and the stamps CreatedOn and UpdatedOn (ISO 8601 local date-times; a missing stamp
is the current time). CreatedOnDays and UpdatedOnDays, written by export, take the place
of the date-time they belong to unless that date-time was changed.

FILE is written through a temporary file and a rename: a failed import leaves it as it
was. FILE must not be open in the editor.
)"),
    .positionals = 2,
    .options = {},
    .run = &import,
};

} // namespace zlrtool
