#include "zlrtool.h"

#include "find_command.h"

#include "cp932.h"
#include "dish_kinds.h"
#include "oledate.h"
#include "recipe_file.h"
#include "recipe_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zlrtool
{
namespace
{

using zelmora::RecipeFile;
using zelmora::RecipeRecord;
namespace field = zelmora::field;

const char kGeneralHelp[] = R"(Usage: zlrtool COMMAND [ARGUMENTS]

Reads and writes Zelmora recipe files (.zlr, and backup files .zlb).

Commands:
  list FILE                              one line per recipe: "number:name"
  export FILE [--format json|csv|text]   every recipe to standard output (default json)
  import JSON FILE                       append the recipes of a JSON export to FILE
  check FILE                             report damage in FILE without changing it
  find [--fields] WORD... FILE           the recipes that hold every word (kana and width folded)

Output is UTF-8. Run "zlrtool COMMAND --help" for the details of one command.
Exit status: 0 done, 1 check found problems (find: no recipe matched), 2 bad arguments,
3 a file could not be read or written, or the JSON is not a recipe export.
)";

const char kListHelp[] = R"(Usage: zlrtool list FILE

Prints one line per recipe of FILE: its number, a colon and its dish name, in UTF-8.
FILE is only read: it is never created, changed or locked.
)";

const char kExportHelp[] = R"(Usage: zlrtool export FILE [--format json|csv|text]

Writes every recipe of FILE with every field to standard output, in UTF-8:
  json   (default) lossless; "zlrtool import" reads it back
  csv    one row per recipe for a spreadsheet (with a byte order mark, CR LF rows)
  text   readable and printable
Dish kinds are given as their index and their name; stamps as ISO 8601 local date-times
(JSON also keeps the exact stored value in CreatedOnDays and UpdatedOnDays);
line breaks as "\n". FILE is only read: it is never created, changed or locked.
)";

const char kImportHelp[] = R"(Usage: zlrtool import JSON FILE

Appends the recipes of JSON (a "zlrtool export" file, or "-" for standard input) to the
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
)";

const char kCheckHelp[] = R"(Usage: zlrtool check FILE

Reports, without changing FILE:
  - a header count that is negative, above 32766, or beyond the length of the file
  - slots past the count that hold recipe data (recipes appended before a crash, or the
    slot a deletion leaves behind)
  - stamps whose type tag is not 7
  - dish kinds outside the list (-1 to 25)
  - texts that do not decode as code page 932
Exit status 0 only for a clean file, 1 when something was found.
)";

// One text field of a recipe: its key in exports, its place in the record and its caption.
struct TextField {
    const char* key;
    QString RecipeRecord::*member;
    int width;
    const char16_t* caption;
};

const TextField kTexts[] = {
    {"DishName", &RecipeRecord::DishName, field::DishNameWidth, u"料理名"},
    {"Note1", &RecipeRecord::Note1, field::Note1Width, u"備考１"},
    {"Ingredients", &RecipeRecord::Ingredients, field::IngredientsWidth, u"材料・分量"},
    {"Method", &RecipeRecord::Method, field::MethodWidth, u"作り方"},
    {"Nutrients", &RecipeRecord::Nutrients, field::NutrientsWidth, u"栄養素"},
    {"Note2", &RecipeRecord::Note2, field::Note2Width, u"備考２"},
};

// Output collected in large pieces, so a whole file is not one write per line.
class Writer
{
public:
    explicit Writer(QIODevice& dev) : dev_(dev) {}
    ~Writer() { flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Writer& operator<<(const QString& s)
    {
        buf_ += s.toUtf8();
        return maybeFlush();
    }
    Writer& operator<<(QByteArrayView s)
    {
        buf_ += s;
        return maybeFlush();
    }
    Writer& operator<<(const char* s) { return *this << QByteArrayView(s); }
    Writer& operator<<(char c)
    {
        buf_ += c;
        return maybeFlush();
    }
    Writer& operator<<(int n) { return *this << QByteArrayView(QByteArray::number(n)); }

    // False once a write failed (a closed pipe, a full disk).
    bool flush()
    {
        if (!buf_.isEmpty() && ok_)
            ok_ = dev_.write(buf_) == buf_.size();
        buf_.clear();
        return ok_;
    }

private:
    Writer& maybeFlush()
    {
        if (buf_.size() >= (1 << 20))
            flush();
        return *this;
    }

    QIODevice& dev_;
    QByteArray buf_;
    bool ok_ = true;
};

// ---- Texts and stamps as exported ----

// Texts are exported as the editor shows them and imported as it stores what was typed.
QString exportText(const QString& stored)
{
    return zelmora::shownText(stored);
}

// CR LF in the JSON counts as one break, as "\n" does.
QString importText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return zelmora::storedText(text);
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString isoStamp(double oleDate)
{
    QDate date;
    QTime time;
    zelmora::splitOleDate(oleDate, &date, &time);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// A local date-time "yyyy-MM-ddTHH:mm:ss[.zzz]" (or a date alone); one with a zone is
// converted to local time.
std::optional<double> parseIsoStamp(const QString& text)
{
    const QString s = text.trimmed();
    const QDateTime zoned = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (zoned.isValid() && zoned.timeSpec() != Qt::LocalTime) {
        const QDateTime local = zoned.toLocalTime();
        return zelmora::toOleDate(local.date(), local.time());
    }
    const qsizetype sep = s.indexOf(QRegularExpression(QStringLiteral("[T ]")));
    const QDate date = QDate::fromString(sep < 0 ? s : s.left(sep), Qt::ISODate);
    const QTime time = sep < 0 ? QTime(0, 0) : QTime::fromString(s.mid(sep + 1), Qt::ISODateWithMs);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return zelmora::toOleDate(date, time);
}

QString kindName(int kind)
{
    return zelmora::dishKindName(kind);
}

// ---- Reading a file for list, export and check ----

bool openForReading(RecipeFile& file, const QString& path, Writer& err)
{
    if (file.openForReading(path))
        return true;
    err << "zlrtool: " << path << ": cannot read: " << file.errorString() << '\n';
    return false;
}

// Calls visit(n, rec) for recipes 1..recordCount(); a recipe cut off by the end of the file
// reads as the editor reads it (missing bytes as padding).
bool forEachRecipe(RecipeFile& file, const std::function<void(int, const RecipeRecord&)>& visit)
{
    const int count = file.recordCount();
    int done = 0;
    const bool ok = file.forEachSlot(2, count + 1, [&](int slot, const char* data, qsizetype len) {
        done = slot - 1;
        visit(done, zelmora::decodeRecordTrimmed(data, len));
    });
    if (!ok)
        return false;
    for (const RecipeRecord blank = zelmora::decodeRecordTrimmed(nullptr, 0); done < count;)
        visit(++done, blank);
    return true;
}

bool readFailed(RecipeFile& file, Writer& err)
{
    err << "zlrtool: " << file.path() << ": read failed: " << file.errorString() << '\n';
    return false;
}

// ---- list ----

int list(const QString& path, Writer& out, Writer& err)
{
    RecipeFile file;
    if (!openForReading(file, path, err))
        return Failed;
    // Whole blocks read faster than one small read per name, above all from a cold disk.
    int listed = 0;
    const bool ok = file.forEachSlot(2, file.recordCount() + 1, [&](int slot, const char* data, qsizetype len) {
        listed = slot - 1;
        out << listed << ':' << oneLine(zelmora::trimTrailingSpaces(zelmora::decodeDishName(data, len))) << '\n';
    });
    // Recipes the header counts past the end of the file read as blank, as in the editor.
    while (ok && listed < file.recordCount())
        out << ++listed << ":\n";
    if (!ok)
        return readFailed(file, err), Failed;
    return Ok;
}

// ---- export ----

QJsonObject toJson(int n, const RecipeRecord& rec)
{
    QJsonObject o;
    o.insert(QStringLiteral("Number"), n);
    for (const TextField& f : kTexts)
        o.insert(QLatin1String(f.key), exportText(rec.*f.member));
    o.insert(QStringLiteral("DishKind"), rec.DishKind);
    o.insert(QStringLiteral("DishKindName"), kindName(rec.DishKind));
    // JSON has no NaN or infinity: such a stamp keeps only its (epoch) date-time.
    auto stamp = [&](const char* key, double v) {
        o.insert(QLatin1String(key), isoStamp(v));
        o.insert(QLatin1String(key) + QLatin1String("Days"), std::isfinite(v) ? QJsonValue(v) : QJsonValue());
    };
    stamp("CreatedOn", rec.CreatedOn);
    stamp("UpdatedOn", rec.UpdatedOn);
    return o;
}

void exportJson(RecipeFile& file, Writer& out, bool* ok)
{
    out << "{\n    \"format\": \"zelmora-recipes\",\n    \"version\": 1,\n    \"recipes\": [";
    bool first = true;
    *ok = forEachRecipe(file, [&](int n, const RecipeRecord& rec) {
        const QByteArray json = QJsonDocument(toJson(n, rec)).toJson(QJsonDocument::Indented).trimmed();
        out << (first ? "\n        " : ",\n        ");
        first = false;
        QByteArray indented = json;
        indented.replace('\n', "\n        ");
        out << QByteArrayView(indented);
    });
    out << (first ? "]\n}\n" : "\n    ]\n}\n");
}

// A cell a spreadsheet would run as a formula gets a leading apostrophe, so a shared
// recipe file cannot make the spreadsheet fetch or compute anything.
QString csvCell(const QString& text, bool guardFormula)
{
    QString t = text;
    if (guardFormula && !t.isEmpty() && QStringLiteral("=+-@\t\r").contains(t.front()))
        t.prepend(QLatin1Char('\''));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
        t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

void exportCsv(RecipeFile& file, Writer& out, bool* ok)
{
    out << "\xEF\xBB\xBF"
        << "Number,DishName,DishKind,DishKindName,Note1,Ingredients,Method,Nutrients,Note2,CreatedOn,UpdatedOn\r\n";
    *ok = forEachRecipe(file, [&](int n, const RecipeRecord& rec) {
        QString row = QString::number(n);
        auto add = [&](const QString& cell) { row += QLatin1Char(',') + cell; };
        add(csvCell(exportText(rec.DishName), true));
        add(QString::number(rec.DishKind));
        add(csvCell(kindName(rec.DishKind), true));
        add(csvCell(exportText(rec.Note1), true));
        add(csvCell(exportText(rec.Ingredients), true));
        add(csvCell(exportText(rec.Method), true));
        add(csvCell(exportText(rec.Nutrients), true));
        add(csvCell(exportText(rec.Note2), true));
        add(isoStamp(rec.CreatedOn));
        add(isoStamp(rec.UpdatedOn));
        out << row << "\r\n";
    });
}

void exportPlain(RecipeFile& file, Writer& out, bool* ok)
{
    bool first = true;
    *ok = forEachRecipe(file, [&](int n, const RecipeRecord& rec) {
        if (!first)
            out << '\n';
        first = false;
        out << "No. " << n << '\n';
        out << QString::fromUtf16(kTexts[0].caption) << ": " << oneLine(exportText(rec.DishName)) << '\n';
        QString kind = QString::number(rec.DishKind);
        if (!kindName(rec.DishKind).isEmpty())
            kind += QLatin1Char(' ') + kindName(rec.DishKind);
        out << QStringLiteral("料理の種類: ") << kind << '\n';
        out << QStringLiteral("作成日: ") << isoStamp(rec.CreatedOn) << '\n';
        out << QStringLiteral("最終更新日: ") << isoStamp(rec.UpdatedOn) << '\n';
        for (const TextField& f : kTexts) {
            if (f.member == &RecipeRecord::DishName)
                continue;
            out << QString::fromUtf16(f.caption) << ":\n";
            const QString text = exportText(rec.*f.member);
            if (text.isEmpty())
                continue;
            for (const QString& line : text.split(QLatin1Char('\n')))
                out << "    " << line << '\n';
        }
    });
}

int exportFile(const QString& path, const QString& format, Writer& out, Writer& err)
{
    RecipeFile file;
    if (!openForReading(file, path, err))
        return Failed;
    bool ok = false;
    if (format == QLatin1String("json"))
        exportJson(file, out, &ok);
    else if (format == QLatin1String("csv"))
        exportCsv(file, out, &ok);
    else
        exportPlain(file, out, &ok);
    if (!ok)
        return readFailed(file, err), Failed;
    if (!out.flush()) {
        err << "zlrtool: cannot write to standard output\n";
        return Failed;
    }
    return Ok;
}

// ---- import ----

struct ImportError {
    QString text;
};

QString entryName(int index)
{
    return QStringLiteral("entry %1").arg(index + 1);
}

QString textValue(const QJsonObject& o, const char* key, int index)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw ImportError{QStringLiteral("%1: %2 must be text").arg(entryName(index), QLatin1String(key))};
    return v.toString();
}

qint16 kindValue(const QJsonObject& o, int index)
{
    const QJsonValue v = o.value(QLatin1String("DishKind"));
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != std::trunc(d) || d < -32768 || d > 32767)
            throw ImportError{QStringLiteral("%1: DishKind must be a whole number from -32768 to 32767, not %2")
                                  .arg(entryName(index))
                                  .arg(d)};
        return qint16(d);
    }
    if (!v.isUndefined() && !v.isNull())
        throw ImportError{QStringLiteral("%1: DishKind must be a number").arg(entryName(index))};
    const QJsonValue name = o.value(QLatin1String("DishKindName"));
    if (name.isUndefined() || name.isNull())
        return 0; // a new recipe in the editor starts as "(なし)"
    if (!name.isString())
        throw ImportError{QStringLiteral("%1: DishKindName must be text").arg(entryName(index))};
    if (name.toString().isEmpty())
        return -1;
    for (size_t i = 0; i < zelmora::DISH_KINDS.size(); ++i)
        if (name.toString() == QString::fromUtf16(zelmora::DISH_KINDS[i]))
            return qint16(i);
    throw ImportError{
        QStringLiteral("%1: \"%2\" is not a dish kind of the list").arg(entryName(index), name.toString())};
}

// The exact stored value wins unless the date-time beside it was edited.
double stampValue(const QJsonObject& o, const char* key, int index, double now)
{
    const QString k = QLatin1String(key);
    const QJsonValue iso = o.value(k);
    const QJsonValue days = o.value(k + QLatin1String("Days"));
    if (!iso.isUndefined() && !iso.isNull() && !iso.isString())
        throw ImportError{QStringLiteral("%1: %2 must be a date-time text").arg(entryName(index), k)};
    if (!days.isUndefined() && !days.isNull() && !days.isDouble())
        throw ImportError{QStringLiteral("%1: %2Days must be a number").arg(entryName(index), k)};
    if (days.isDouble() && (!iso.isString() || iso.toString() == isoStamp(days.toDouble())))
        return days.toDouble();
    if (!iso.isString())
        return now;
    const std::optional<double> v = parseIsoStamp(iso.toString());
    if (!v)
        throw ImportError{
            QStringLiteral("%1: %2 \"%3\" is not an ISO 8601 date-time").arg(entryName(index), k, iso.toString())};
    return *v;
}

QList<RecipeRecord> recipesFromJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ImportError{
            QStringLiteral("not valid JSON (at byte %1: %2)").arg(parseError.offset).arg(parseError.errorString())};
    QJsonArray entries;
    if (doc.isArray())
        entries = doc.array();
    else if (doc.object().value(QLatin1String("recipes")).isArray())
        entries = doc.object().value(QLatin1String("recipes")).toArray();
    else
        throw ImportError{QStringLiteral("not a recipe export: no \"recipes\" list")};

    const double now = zelmora::oleNow();
    QList<RecipeRecord> recipes;
    recipes.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject())
            throw ImportError{QStringLiteral("%1 is not a recipe object").arg(entryName(i))};
        const QJsonObject o = entries.at(i).toObject();
        RecipeRecord rec;
        for (const TextField& f : kTexts)
            rec.*f.member = importText(textValue(o, f.key, i));
        rec.DishKind = kindValue(o, i);
        rec.CreatedOn = stampValue(o, "CreatedOn", i, now);
        rec.UpdatedOn = stampValue(o, "UpdatedOn", i, now);
        recipes.append(rec);
    }
    return recipes;
}

// Says which fields of recipe n, just written with the report whole, were not stored as given.
void reportFields(int n, const RecipeRecord& rec, const zelmora::EncodeReport& whole, Writer& out)
{
    const QString who = QStringLiteral("recipe %1 (\"%2\"): ").arg(n).arg(oneLine(rec.DishName));
    // The record's report does not name the fields; encode them one by one only when it found something.
    QByteArray scratch(whole.cut || whole.replaced ? field::MethodWidth : 0, '\0');
    for (const TextField& f : kTexts) {
        if (scratch.isEmpty())
            break;
        bool replaced = false, cut = false;
        zelmora::cp932::encodeField(rec.*f.member, scratch.data(), f.width, &replaced, &cut);
        if (cut)
            out << who << f.key << " was cut to its " << f.width << " bytes\n";
        if (replaced)
            out << who << f.key << " had characters that code page 932 cannot hold; they were stored as \"?\"\n";
    }
    if (rec.DishKind < -1 || rec.DishKind >= int(zelmora::DISH_KINDS.size()))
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

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

int importFile(const QString& jsonPath, const QString& path, Writer& out, Writer& err, QIODevice* in)
{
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
    try {
        recipes = recipesFromJson(json);
    } catch (const ImportError& e) {
        return failed(jsonPath, e.text);
    }

    // Write beside the real file, so the rename replaces it and does not cross file systems.
    const QFileInfo info(path);
    const bool exists = info.exists();
    const QString target = exists ? info.canonicalFilePath() : info.absoluteFilePath();
    if (exists && !QFileInfo(target).isFile())
        return failed(path, QStringLiteral("not a recipe file (not a regular file)"));

    // Holding the editor's lock on the old file keeps the editor from opening it meanwhile.
    RecipeFile old;
    mode_t mode = 0;
    if (exists) {
        if (!old.open(target)) {
            if (old.error() == RecipeFile::Error::Locked)
                return failed(path, QStringLiteral("is open in the editor; close it there first"));
            return failed(path, QStringLiteral("cannot open: ") + old.errorString());
        }
        if (old.isReadOnly())
            return failed(path, QStringLiteral("cannot write: permission denied"));
        struct stat st;
        mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (old.recordCount() + recipes.size() > zelmora::MAX_RECORDS)
        return failed(path, QStringLiteral("holds %1 recipes; %2 more would pass the limit of %3")
                                .arg(old.recordCount())
                                .arg(recipes.size())
                                .arg(zelmora::MAX_RECORDS));

    const QString folder = QFileInfo(target).absolutePath();
    QTemporaryFile temp(folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return failed(path, QStringLiteral("cannot create a temporary file in %1: %2").arg(folder, temp.errorString()));
    QString copyError;
    if (exists && !copyFile(target, temp, &copyError))
        return failed(path, QStringLiteral("cannot copy: ") + copyError);
    if (!temp.flush() || ::fchmod(temp.handle(), mode) != 0)
        return failed(path, QStringLiteral("cannot write: ") + temp.errorString());

    RecipeFile copy;
    if (!copy.open(temp.fileName()))
        return failed(path, QStringLiteral("cannot write: ") + copy.errorString());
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
    temp.close();
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return failed(path, QStringLiteral("cannot replace: ") + QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    syncFolder(folder);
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

// ---- check ----

bool holdsData(const char* data, qsizetype len)
{
    const qsizetype used = qMin<qsizetype>(len, field::UsedBytes);
    for (qsizetype i = 0; i < used; ++i)
        if (data[i] != 0)
            return true;
    return false;
}

int check(const QString& path, Writer& out, Writer& err)
{
    RecipeFile file;
    if (!openForReading(file, path, err))
        return Failed;
    const qint64 size = file.size();
    const int header = file.headerCount();
    const int count = file.recordCount();
    int problems = 0;
    auto problem = [&](const QString& text) {
        out << text << '\n';
        ++problems;
    };

    if (size == 1)
        problem(QStringLiteral("header: the file is 1 byte long; the count needs 2 bytes"));
    if (header < 0)
        problem(QStringLiteral("header: the recipe count %1 is negative").arg(header));
    if (header > zelmora::MAX_RECORDS)
        problem(QStringLiteral("header: the recipe count %1 is above the limit of %2")
                    .arg(header)
                    .arg(zelmora::MAX_RECORDS));
    // Recipe n is whole when the file reaches the end of its used bytes.
    const qint64 whole = size >= field::UsedBytes ? (size - field::UsedBytes) / zelmora::RECORD_LENGTH : 0;
    if (count > whole)
        problem(QStringLiteral("header: the count says %1 recipes, but the file's %2 bytes hold only %3")
                    .arg(count)
                    .arg(size)
                    .arg(whole));

    const bool ok = file.forEachSlot(2, INT_MAX, [&](int slot, const char* data, qsizetype len) {
        const int n = slot - 1;
        if (n > count) {
            if (holdsData(data, len))
                problem(QStringLiteral("slot of recipe %1, past the count of %2, holds recipe data (\"%3\")")
                            .arg(n)
                            .arg(count)
                            .arg(oneLine(zelmora::trimTrailingSpaces(zelmora::decodeDishName(data, len)))));
            return;
        }
        if (n > whole)
            return; // cut off: told above
        const QString who = QStringLiteral("recipe %1: ").arg(n);
        const RecipeRecord rec = zelmora::decodeRecordTrimmed(data, len);
        if (rec.DishKind < -1 || rec.DishKind >= int(zelmora::DISH_KINDS.size()))
            problem(who + QStringLiteral("DishKind %1 is outside the list (-1 to 25)").arg(rec.DishKind));
        for (const auto& [key, offset] :
             {std::pair{"CreatedOn", field::CreatedOnOffset}, std::pair{"UpdatedOn", field::UpdatedOnOffset}}) {
            const quint16 tag = qFromLittleEndian<quint16>(data + offset);
            if (tag != zelmora::DATE_TAG)
                problem(who + QStringLiteral("%1 stamp has type tag %2, not 7").arg(QLatin1String(key)).arg(tag));
        }
        // Decoding marks a byte pair that is no CP932 character with U+FFFD.
        for (const TextField& f : kTexts)
            if ((rec.*f.member).contains(QChar::ReplacementCharacter))
                problem(who + QLatin1String(f.key) +
                        QStringLiteral(" holds bytes that do not decode as code page 932"));
    });
    if (!ok)
        return readFailed(file, err), Failed;

    out << path << ": " << count << (count == 1 ? " recipe, " : " recipes, ");
    if (problems == 0)
        out << "no problems found\n";
    else
        out << problems << (problems == 1 ? " problem" : " problems") << " found\n";
    return problems == 0 ? Ok : Problems;
}

// ---- arguments ----

struct Command {
    const char* name;
    const char* help;
    int positionals;
};

const Command kCommands[] = {
    {"list", kListHelp, 1},
    {"export", kExportHelp, 1},
    {"import", kImportHelp, 2},
    {"check", kCheckHelp, 1},
};

bool isHelp(const QString& arg)
{
    return arg == QLatin1String("-h") || arg == QLatin1String("--help");
}

} // namespace

int run(const QStringList& args, QIODevice& outDevice, QIODevice& errDevice, QIODevice* in)
{
    Writer out(outDevice), err(errDevice);
    auto usage = [&](const QString& what, const char* help) {
        err << "zlrtool: " << what << "\n\n" << help;
        return Usage;
    };

    if (args.isEmpty())
        return usage(QStringLiteral("no command given"), kGeneralHelp);
    if (isHelp(args[0]) || args[0] == QLatin1String("help")) {
        for (const Command& c : kCommands)
            if (args.size() > 1 && args[1] == QLatin1String(c.name))
                return out << c.help, Ok;
        if (args.size() > 1 && args[1] == QLatin1String("find"))
            return out << kFindHelp, Ok;
        return out << kGeneralHelp, Ok;
    }
    if (args[0] == QLatin1String("find")) {
        out.flush();
        return find(args.mid(1), outDevice, errDevice);
    }
    const Command* cmd = nullptr;
    for (const Command& c : kCommands)
        if (args[0] == QLatin1String(c.name))
            cmd = &c;
    if (!cmd)
        return usage(QStringLiteral("unknown command \"%1\"").arg(args[0]), kGeneralHelp);

    QStringList positionals;
    QString format = QStringLiteral("json");
    bool optionsEnded = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            positionals << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (isHelp(a)) {
            return out << cmd->help, Ok;
        } else if (cmd == &kCommands[1] &&
                   (a == QLatin1String("--format") || a.startsWith(QLatin1String("--format=")))) {
            if (a.contains(QLatin1Char('=')))
                format = a.section(QLatin1Char('='), 1);
            else if (++i < args.size())
                format = args[i];
            else
                return usage(QStringLiteral("--format needs a value: json, csv or text"), cmd->help);
            if (format != QLatin1String("json") && format != QLatin1String("csv") && format != QLatin1String("text"))
                return usage(QStringLiteral("unknown format \"%1\": use json, csv or text").arg(format), cmd->help);
        } else {
            return usage(QStringLiteral("unknown option \"%1\"").arg(a), cmd->help);
        }
    }
    if (positionals.size() != cmd->positionals)
        return usage(positionals.size() < cmd->positionals ? QStringLiteral("missing file name")
                                                           : QStringLiteral("too many arguments"),
                     cmd->help);

    switch (cmd - kCommands) {
    case 0:
        return list(positionals[0], out, err);
    case 1:
        return exportFile(positionals[0], format, out, err);
    case 2:
        return importFile(positionals[0], positionals[1], out, err, in);
    default:
        return check(positionals[0], out, err);
    }
}

} // namespace zlrtool
