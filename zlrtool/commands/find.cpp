#include "reading/spellings.h"
#include "store/fulltext.h"
#include "zlrtool/command.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/text.h"
#include "zlrtool/zlrtool.h"

namespace zlrtool
{

namespace
{

// The recipes that hold every word, one line each, as grep reports lines.
int find(const Invocation& call)
{
    QStringList words = call.args.positionals;
    const QString path = words.takeLast();
    const bool asWritten = !call.args.value("--as-written").isEmpty();
    const zelmora::TextQuery query(words.join(QLatin1Char(' ')),
                                   asWritten ? zelmora::WordSpellings() : zelmora::reading::spellingsOf);
    if (query.isEmpty()) {
        call.err << "zlrtool: " << Text::tr("no word to find (the words are all spaces)") << '\n';
        return Usage;
    }
    zelmora::RecipeFile file;
    if (!openForReading(file, path, call.err))
        return FindFailed;
    const int count = file.recordCount();
    file.close();

    const bool fields = !call.args.value("--fields").isEmpty();
    int hits = 0;
    zelmora::Error error;
    const bool searched = zelmora::searchFile(
        path, count, query,
        [&](const zelmora::SearchHit& hit) {
            ++hits;
            call.out << hit.number << ':' << hit.dishName;
            if (fields)
                call.out << '\t' << zelmora::searchFieldCaption(hit.field) << '\t' << hit.snippet.left(hit.matchStart)
                         << QStringLiteral("【") << hit.snippet.mid(hit.matchStart, hit.matchLength)
                         << QStringLiteral("】") << hit.snippet.mid(hit.matchStart + hit.matchLength);
            call.out << '\n';
        },
        {}, &error, fields ? zelmora::HitDetail::Snippet : zelmora::HitDetail::NameOnly);
    if (!searched) {
        call.err << "zlrtool: " << Text::tr("%1: read failed: %2").arg(path, error.systemText()) << '\n';
        return FindFailed;
    }
    if (!call.out.flush()) {
        call.err << "zlrtool: " << Text::tr("cannot write the output") << '\n';
        return FindFailed;
    }
    return hits > 0 ? Ok : NoMatch;
}

const Option kFindOptions[] = {
    {.name = "--fields", .defaultValue = "", .choices = nullptr, .isSwitch = true},
    {.name = "--as-written", .defaultValue = "", .choices = nullptr, .isSwitch = true},
};

} // namespace

extern const Command findWordsCommand = {
    .name = "find",
    .arguments = "WORD... FILE",
    .summary = QT_TRANSLATE_NOOP("zlrtool", "the recipes that hold every word (kana, width and case folded)"),
    .details =
        [] {
            return Text::tr(R"(Prints "number:name" for each recipe of FILE that holds every WORD, in recipe order.
A word may be found in any text field or in the name of the dish kind. Hiragana and
katakana, full-width and half-width forms (ｶﾞ and ガ too) and upper and lower case Latin
letters count as the same; the long vowel mark and small kana count as themselves, but
the counters' ヶ and ヵ are one character, and after a numeral they and any ka or ke
find each other (1ヶ月 = 1ケ月 = 1か月). A voiced or semi-voiced mark typed apart, combining
or not, joins the kana before it (セ゛ = ゼ). Words are separated by spaces, an ideographic
space too; every word counts.
A word also finds its readings and the other spellings of the same word: にんじん finds
人参 and ニンジン, たまご finds 卵 and 玉子, はし finds 箸 and 橋 (kana is ambiguous); 玉子
finds 卵 and たまご, 箸 finds はし but not 橋.
  --fields       add, after a tab, the field of the first match and, after another tab, the
                 text around it with the match in 【】
  --as-written   find each word only as it is written (folded as above), without its
                 readings and other spellings
FILE is only read: it is never created, changed or locked; a file that is plainly not a
recipe file (its header and its first recipe wrong, as check finds them) is refused.
Exit status, as grep's: 0 a recipe matched, 1 none did, 2 an error: bad arguments, or FILE
could not be read or is not a recipe file.
)");
        },
    .positionals = 2,
    .orMore = true,
    .options = kFindOptions,
    .run = &find,
};

} // namespace zlrtool
