// zlrtool find: the recipes that hold every word, as grep reports lines.
#include "find_command.h"

#include "fulltext.h"
#include "recipe_file.h"
#include "zlrtool.h"

#include <QIODevice>

namespace zlrtool
{

const char kFindHelp[] = R"(Usage: zlrtool find [--fields] WORD... FILE

Prints "number:name" for each recipe of FILE that holds every WORD, in recipe order.
A word may be found in any text field or in the name of the dish kind. Hiragana and
katakana, full-width and half-width forms (ｶﾞ and ガ too) and upper and lower case Latin
letters count as the same; the long vowel mark and small kana count as themselves.
Separate words with spaces (an ideographic space too, inside one argument).
  --fields   add, after a tab, the field of the first match and, after another tab, the
             text around it with the match in 【】
FILE is only read: it is never created, changed or locked.
Exit status: 0 a recipe matched, 1 none did, 2 bad arguments, 3 FILE could not be read.
)";

int find(const QStringList& args, QIODevice& out, QIODevice& err)
{
    QStringList positionals;
    bool fields = false;
    bool optionsEnded = false;
    for (const QString& a : args) {
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            positionals << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out.write(kFindHelp);
            return Ok;
        } else if (a == QLatin1String("--fields")) {
            fields = true;
        } else {
            err.write(QStringLiteral("zlrtool: unknown option \"%1\"\n\n").arg(a).toUtf8() + kFindHelp);
            return Usage;
        }
    }
    const QString path = positionals.isEmpty() ? QString() : positionals.takeLast();
    const zelmora::TextQuery query(positionals.join(QLatin1Char(' ')));
    if (query.isEmpty()) {
        err.write(QByteArray(path.isEmpty() ? "zlrtool: missing file name\n\n" : "zlrtool: no word to find\n\n") +
                  kFindHelp);
        return Usage;
    }

    zelmora::RecipeFile file;
    if (!file.openForReading(path)) {
        err.write(QStringLiteral("zlrtool: %1: cannot read: %2\n").arg(path, file.errorString()).toUtf8());
        return Failed;
    }
    const int count = file.recordCount();
    file.close();

    QByteArray buf;
    int hits = 0;
    bool written = true;
    auto flush = [&] {
        if (written && !buf.isEmpty())
            written = out.write(buf) == buf.size();
        buf.clear();
    };
    QString error;
    const zelmora::SearchEnd end = zelmora::searchFile(
        path, count, query,
        [&](const zelmora::SearchHit& hit) {
            ++hits;
            QString line = QString::number(hit.number) + QLatin1Char(':') + hit.dishName;
            if (fields) {
                line += QLatin1Char('\t') + zelmora::searchFieldCaption(hit.field) + QLatin1Char('\t') +
                        hit.snippet.left(hit.matchStart) + QStringLiteral("【") +
                        hit.snippet.mid(hit.matchStart, hit.matchLength) + QStringLiteral("】") +
                        hit.snippet.mid(hit.matchStart + hit.matchLength);
            }
            buf += line.toUtf8();
            buf += '\n';
            if (buf.size() >= (1 << 16))
                flush();
        },
        {}, &error);
    flush();
    if (!written) {
        err.write("zlrtool: cannot write the output\n");
        return Failed;
    }
    if (end == zelmora::SearchEnd::Failed) {
        err.write(QStringLiteral("zlrtool: %1: read failed: %2\n").arg(path, error).toUtf8());
        return Failed;
    }
    return hits > 0 ? Ok : NoMatch;
}

} // namespace zlrtool
