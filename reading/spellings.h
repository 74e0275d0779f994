#pragma once

#include "store/error.h"

#include <QByteArray>
#include <QFile>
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
inline constexpr char16_t kTableFileName[] = u"spellings.dat";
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

    bool hasTable() const { return keysAt_ > 0; }
    bool hasAnalyser() const { return tagger_ != nullptr; }

    QStringList of(const QString& word) const;

    // The word's reading in hiragana: the words MeCab finds in it, each read as the table reads
    // it, else as MeCab does; empty when MeCab does not know every word in it.
    QString readingOf(const QString& word) const;

private:
    // The line that starts at start, without its line break.
    std::string_view lineAt(size_t start) const;
    // Where the lines of the groups key belongs to start, the commonest first.
    std::vector<size_t> groupsOf(std::string_view key) const;
    // The reading of the commonest noun spelt key, in hiragana; empty when the table has none.
    QString tableReading(std::string_view key) const;

    // The table's file, mapped into memory while it is open, and its text.
    std::unique_ptr<QFile> file_;
    QByteArray text_;
    size_t groupsAt_ = 0; // where the first group's line starts
    size_t keysAt_ = 0;   // where the first key's line starts; 0 without a table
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
