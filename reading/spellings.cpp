#include "reading/spellings.h"

#include "store/fulltext.h"
#include "store/source_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <mecab.h>

namespace zelmora::reading
{

namespace
{

constexpr std::string_view kMagic = "zelmora-spellings\t2\t";
// The table is about 6 MB; anything far past that is not it.
constexpr qint64 kMaxTableBytes = 64 << 20;

bool isHiragana(char16_t c)
{
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E || c == 0x30FC; // with ゝゞ and ー
}

bool isKanji(char16_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005 || c == 0x3006; // 々〆
}

// Folded text: kana only, with kanji, or neither.
enum class Script { Kana, Kanji, Other };

Script scriptOf(QStringView folded)
{
    bool allKana = !folded.isEmpty();
    for (const QChar c : folded) {
        if (isKanji(c.unicode()))
            return Script::Kanji;
        allKana = allKana && isHiragana(c.unicode());
    }
    return allKana ? Script::Kana : Script::Other;
}

QString foldedText(const QString& text)
{
    return QString::fromStdU16String(TextQuery::fold(text));
}

// The list being built, each spelling once as the search folds it.
class SpellingList
{
public:
    explicit SpellingList(const QString& word) : list_{word}, seen_{foldedText(word)} {}

    bool full() const { return list_.size() >= kMaxSpellings; }
    void add(const QString& spelling)
    {
        if (full())
            return;
        const QString folded = foldedText(spelling);
        if (!folded.isEmpty() && !seen_.contains(folded)) {
            seen_.insert(folded);
            list_.append(spelling);
        }
    }
    QStringList take() { return std::move(list_); }

private:
    QStringList list_;
    QSet<QString> seen_;
};

QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Calls f with each word of a group's line, in order, while f returns true.
template <typename F> void forEachWord(std::string_view line, F f)
{
    for (size_t start = 0; start <= line.size();) {
        size_t space = line.find(' ', start);
        if (space == std::string_view::npos)
            space = line.size();
        if (!f(fromView(line.substr(start, space - start))))
            return;
        start = space + 1;
    }
}

} // namespace

Spellings::Spellings() = default;
Spellings::~Spellings() = default;

bool Spellings::load(const QString& tablePath, const char* ipadicFolder, Error* error)
{
    Error tableError;
    // Nothing of a table loaded before is kept: a table that fails to load leaves none.
    keysAt_ = groupsAt_ = 0;
    text_.clear();
    file_.reset();
    // A regular file of plain text, mapped rather than read and searched where it lies: a
    // search's first word costs no more than the pages its lookups touch.
    std::optional<QByteArray> table;
    auto file = std::make_unique<QFile>(tablePath);
    const QFileInfo info(tablePath);
    if (info.isFile() && info.size() > 0 && info.size() <= kMaxTableBytes && file->open(QIODevice::ReadOnly)) {
        if (const uchar* mapped = file->map(0, file->size())) {
            table = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file->size()));
            file_ = std::move(file);
        }
    }
    if (!table)
        table = readSourceFile(tablePath, kMaxTableBytes, &tableError);
    if (table) {
        text_ = std::move(*table);
        const std::string_view all(text_.constData(), size_t(text_.size()));
        const std::string_view header = all.substr(0, all.find('\n'));
        // "zelmora-spellings<TAB>2<TAB>groups<TAB>keys": keys is where the first key line starts.
        size_t groups = 0, keys = 0;
        if (header.starts_with(kMagic)) {
            const char* end = header.data() + header.size();
            const auto counted = std::from_chars(header.data() + kMagic.size(), end, groups);
            if (counted.ec == std::errc() && counted.ptr < end && *counted.ptr == '\t') {
                const auto placed = std::from_chars(counted.ptr + 1, end, keys);
                if (placed.ec != std::errc() || placed.ptr != end)
                    keys = 0;
            }
        }
        if (groups > 0 && keys > header.size() + 1 && keys < all.size() && all[keys - 1] == '\n') {
            groupsAt_ = header.size() + 1;
            keysAt_ = keys;
        } else {
            tableError = Error(Error::Code::BadContent, 0, tablePath, QStringLiteral("no spellings table header"));
            text_.clear();
            file_.reset();
        }
    }

    // No resource file: the dictionary is named, whichever one the system's mecabrc chooses.
    tagger_.reset();
    model_.reset(MeCab::createModel(QByteArray("-r /dev/null -d ").append(ipadicFolder).constData()));
    if (model_)
        tagger_.reset(model_->createTagger());
    Error analyserError;
    if (!tagger_)
        analyserError = Error(Error::Code::NotFound, 0, QString::fromLocal8Bit(ipadicFolder),
                              QString::fromLocal8Bit(MeCab::getLastError()));
    if (tableError)
        return fail(error, tableError);
    if (analyserError)
        return fail(error, analyserError);
    return true;
}

std::string_view Spellings::lineAt(size_t start) const
{
    const std::string_view all(text_.constData(), size_t(text_.size()));
    const size_t end = all.find('\n', start);
    return all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::vector<size_t> Spellings::groupsOf(std::string_view key) const
{
    std::vector<size_t> groups;
    if (!hasTable())
        return groups;
    // The keys are the lines from keysAt_ on, in byte order: "key<TAB>n,n,…". Bisected where they
    // lie: low is always where a line starts, and the key sought is on no line before it.
    const std::string_view all(text_.constData(), size_t(text_.size()));
    size_t low = keysAt_, high = all.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const size_t newline = all.rfind('\n', mid);
        const size_t start = newline == std::string_view::npos || newline + 1 < low ? low : newline + 1;
        const std::string_view l = lineAt(start);
        if (l.substr(0, l.find('\t')) < key)
            low = start + l.size() + 1;
        else
            high = start;
    }
    if (low >= all.size())
        return groups;
    const std::string_view l = lineAt(low);
    const size_t tab = l.find('\t');
    if (tab == std::string_view::npos || l.substr(0, tab) != key)
        return groups;
    const char* p = l.data() + tab + 1;
    const char* end = l.data() + l.size();
    while (p < end) {
        size_t at = 0;
        const auto [next, ec] = std::from_chars(p, end, at);
        // A group's line lies between the header and the keys, right after a line break.
        if (ec != std::errc() || at < groupsAt_ || at >= keysAt_ || all[at - 1] != '\n')
            break;
        groups.push_back(at);
        p = next < end && *next == ',' ? next + 1 : end;
    }
    return groups;
}

QString Spellings::tableReading(std::string_view key) const
{
    const std::vector<size_t> groups = groupsOf(key);
    if (groups.empty())
        return {};
    // Every kana spelling of a group is its one reading.
    QString reading;
    forEachWord(lineAt(groups.front()), [&](const QString& word) {
        const QString folded = foldedText(word);
        if (scriptOf(folded) == Script::Kana)
            reading = folded;
        return reading.isEmpty();
    });
    return reading;
}

QString Spellings::readingOf(const QString& word) const
{
    if (!tagger_)
        return {};
    // A lattice of this call's own: the model and its tagger are shared between threads.
    const std::unique_ptr<MeCab::Lattice> lattice(model_->createLattice());
    const QByteArray utf8 = word.toUtf8();
    lattice->set_sentence(utf8.constData(), size_t(utf8.size()));
    if (!tagger_->parse(lattice.get()))
        return {};
    QString reading;
    for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        if (node->stat != MECAB_NOR_NODE)
            return {};
        // A noun of the table is read as its commonest noun is: 鶏むね肉 as とりむねにく, where
        // ipadic reads 鶏 as にわとり.
        const QString part = foldedText(QString::fromUtf8(node->surface, int(node->length)));
        if (scriptOf(part) == Script::Kanji) {
            if (const QString r = tableReading(part.toStdString()); !r.isEmpty()) {
                reading += r;
                continue;
            }
        }
        // ipadic's features: part of speech (4), conjugation (2), base form, reading, pronunciation.
        const QStringList features = QString::fromUtf8(node->feature).split(u',');
        if (features.size() < 8 || features.at(7) == u"*")
            return {};
        reading += features.at(7);
    }
    return foldedText(reading);
}

QStringList Spellings::of(const QString& word) const
{
    SpellingList list(word);
    const QString folded = foldedText(word);
    const Script script = scriptOf(folded);
    if (script == Script::Other || (script == Script::Kana && folded.size() < 2))
        return list.take();

    const std::vector<size_t> groups = groupsOf(folded.toStdString());
    for (const size_t group : groups) {
        forEachWord(lineAt(group), [&](const QString& spelling) {
            const Script kind = scriptOf(foldedText(spelling));
            // A kana word adds the nouns' written forms (their kana forms are the word itself, folded);
            // a word with kanji adds the reading too, unless it is one kana, found in nearly every recipe.
            if (script == Script::Kana ? kind != Script::Kana : kind != Script::Kana || spelling.size() >= 2)
                list.add(spelling);
            return !list.full();
        });
        // A word with kanji stands for its commonest noun only (生 is なま, not せい as well).
        if (script == Script::Kanji || list.full())
            break;
    }
    if (groups.empty() && script == Script::Kanji) {
        const QString reading = readingOf(word);
        if (reading.size() >= 2)
            list.add(reading);
    }
    return list.take();
}

namespace
{

struct Shared {
    Spellings spellings;
    Error error;

    Shared()
    {
        spellings.load(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf16(kTableFileName)),
                       kIpadicFolder, &error);
    }
};

const Shared& shared()
{
    static const Shared instance;
    return instance;
}

} // namespace

const Spellings& sharedSpellings()
{
    return shared().spellings;
}

const Error& loadError()
{
    return shared().error;
}

QStringList spellingsOf(const QString& word)
{
    return sharedSpellings().of(word);
}

} // namespace zelmora::reading
