#pragma once

#include "store/error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>
#include <vector>

namespace MeCab
{
class Model;
class Tagger;
} // namespace MeCab

namespace zelmora::reading
{

// The file of the spellings table, beside the programs (tools/make-spellings writes it).
inline constexpr char16_t kTableFileName[] = u"spellings.qz";
// Where mecab-ipadic-utf8 installs its compiled dictionary.
inline constexpr char kIpadicFolder[] = "/var/lib/mecab/dic/ipadic-utf8";
// The most spellings one word stands for, itself included.
inline constexpr int kMaxSpellings = 40;

// The spellings a search word stands for: the word itself first, then, each once as the search
// folds text (hiragana = katakana, width, Latin case):
// - a kana word of two kana or more: every noun spelling with kanji whose reading it is, the
//   commonest nouns first (はし: 箸, 橋, 端…);
// - a word with kanji: the other spellings of its commonest noun and the noun's reading when
//   it is two kana or more (玉子: 卵, たまご; 箸: はし, never 橋); a word the table does not hold,
//   its reading (readingOf) when MeCab knows every word in it (豚バラ肉: ぶたばらにく);
// - anything else (Latin letters, digits, a single kana): the word alone.
// Loaded once; of() may then be called from any thread.
class Spellings
{
public:
    Spellings();
    ~Spellings();
    Spellings(const Spellings&) = delete;
    Spellings& operator=(const Spellings&) = delete;

    // Reads the table at tablePath and opens MeCab with the dictionary in ipadicFolder. False
    // when either fails: the table's file as readSourceFile reports it, or BadContent (detail
    // says what); the dictionary as NotFound (path is the folder, detail MeCab's words). What
    // did load is used all the same.
    bool load(const QString& tablePath, const char* ipadicFolder = kIpadicFolder, Error* error = nullptr);

    bool hasTable() const { return !lines_.empty(); }
    bool hasAnalyser() const { return tagger_ != nullptr; }

    QStringList of(const QString& word) const;

    // The word's reading in hiragana: the words MeCab finds in it, each read as the table reads
    // it, else as MeCab does; empty when MeCab does not know every word in it.
    QString readingOf(const QString& word) const;

private:
    std::string_view line(size_t i) const;
    std::vector<int> groupsOf(std::string_view key) const;
    // The reading of the commonest noun spelt key, in hiragana; empty when the table has none.
    QString tableReading(std::string_view key) const;

    QByteArray text_;
    std::vector<qsizetype> lines_; // where each line starts, and one past the last
    size_t groupCount_ = 0;
    std::unique_ptr<MeCab::Model> model_;
    std::unique_ptr<MeCab::Tagger> tagger_;
};

// The table beside the program (QCoreApplication::applicationDirPath(): the application object
// must exist) and MeCab, loaded on the first call; a part that could not be loaded is left out
// (loadError() says why).
const Spellings& sharedSpellings();
const Error& loadError();

// sharedSpellings().of(word)
QStringList spellingsOf(const QString& word);

} // namespace zelmora::reading
