// Full-text search: folding, field and character boundaries, words, hits and the file scan.
#include "store/cp932.h"
#include "store/fulltext.h"
#include "store/recipe_record.h"
#include "tests/storetestsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace zelmora;

namespace
{

// Encodes through cp932 so each row can state the stored field bytes as readable text, while the
// query stays a QString. Each matching row therefore compares code-page bytes in the record
// against a Unicode query.
QByteArray sjis(const QString& text)
{
    return cp932::encode(text);
}

// A slot with note1 and ingredients as raw field bytes (padded), the other fields blank.
QByteArray slotWith(const QByteArray& note1, const QByteArray& ingredients, int kind = -1)
{
    // Only DishKind is set, so every text field starts blank and only the bytes replaced below can
    // match.
    RecipeRecord rec;
    // The default of -1 is the "no kind chosen" case in kindNameOnlyWhenChosen_data, so the kind's
    // name adds no searchable text.
    rec.DishKind = qint16(kind);
    QByteArray slot(RECORD_LENGTH, '\0');
    // The whole record is encoded first so the kind and the padding of each field are laid out.
    // The two replacements then overwrite just the leading bytes of note1 and ingredients, leaving
    // the rest of each field as encoded.
    encodeRecord(rec, slot.data());
    // Raw bytes go in as they are, which lets rows store half characters and stray trail bytes
    // that encodeRecord could not produce from a QString.
    slot.replace(field::Note1Offset, note1.size(), note1);
    slot.replace(field::IngredientsOffset, ingredients.size(), ingredients);
    return slot;
}

} // namespace

class TestFullText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matching_data();
    void matching();
    void hitNamesFieldAndMarksMatch();
    void hitInEachTextField_data();
    void hitInEachTextField();
    void counterSpellingsFindEachOther();
    void everyWordCounts();
    void kindNameOnlyWhenChosen_data();
    void kindNameOnlyWhenChosen();
    void snippetMarksEveryWord();
    void wordFoundByAnySpelling();
    void emptyQueryFindsNothing();
    void fileSearchInOrderWithinCount();
    void stoppedSearchEnds();
    void missingFileFails();
};

void TestFullText::matching_data()
{
    QTest::addColumn<QByteArray>("note1");
    QTest::addColumn<QByteArray>("ingredients");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");

    // Replacing zero bytes leaves the field as encodeRecord wrote it, so "none" means a blank 備考１
    // in these rows.
    const QByteArray none;
    QTest::newRow("hiragana finds katakana") << none << sjis("タマゴ 2個") << "たまご" << true;
    QTest::newRow("katakana finds hiragana") << none << sjis("たまご 2個") << "タマゴ" << true;
    QTest::newRow("half-width kana with voiced mark") << none << sjis("ﾀﾏｺﾞ 3個") << "たまご" << true;
    QTest::newRow("voiced mark typed half-width") << none << sjis("ガーリック") << "ｶﾞｰﾘｯｸ" << true;
    QTest::newRow("semi-voiced half-width") << none << sjis("ﾊﾟﾝ粉") << "パン粉" << true;
    QTest::newRow("voiced mark is not dropped") << none << sjis("ｶﾞｰﾘｯｸ") << "かーりっく" << false;
    QTest::newRow("half-width kana alone is not voiced") << none << sjis("ｶｰﾘｯｸ") << "ガーリック" << false;
    QTest::newRow("full-width Latin and digits") << none << sjis("ＡＢＣ１２３") << "abc123" << true;
    QTest::newRow("half-width finds full-width") << none << sjis("ABC123") << "ＡＢＣ" << true;
    QTest::newRow("Latin case") << none << sjis("Olive Oil") << "olive OIL" << true;
    QTest::newRow("long vowel mark as itself") << none << sjis("バター") << "ばたあ" << false;
    QTest::newRow("half-width long vowel mark") << none << sjis("ﾊﾞﾀｰ") << "バター" << true;
    QTest::newRow("small kana as themselves") << none << sjis("キャベツ") << "きやべつ" << false;
    QTest::newRow("small kana folded by script") << none << sjis("キャベツ") << "きゃべつ" << true;
    QTest::newRow("wave dash as typed on Linux") << none << sjis("5〜6人分") << "5\u301C6" << true;
    QTest::newRow("kanji") << none << sjis("白だし 大さじ2") << "白ダシ" << true;
    // 24 bytes come before タマゴ: eleven double-byte characters plus CR LF. The た of ふた starts a
    // partial match that fails at を, so the scan has to go on and still find the word later.
    QTest::newRow("after a false start, past sixteen bytes")
        << none << sjis("ふたをして弱火で煮る。\r\nタマゴを割る") << "たまご" << true;
    // The half-width ﾞ joins the ｶ before it into one character, so no lone voiced mark is left
    // there to be found.
    QTest::newRow("voiced mark inside ｶﾞ is no character") << none << sjis("ｶﾞ") << "\u309B" << false;
    // ｱ takes no voiced mark, so the ﾞ after it stays a character of its own and matches ゛.
    QTest::newRow("voiced mark after a kana that takes none") << none << sjis("ｱﾞ") << "\u309B" << true;

    // "たま" fills the last four bytes of 備考１ and "ご" starts 材料・分量.
    const QByteArray noteEnd = QByteArray(496, 'x') + sjis("たま");
    QTest::newRow("no match across a field boundary") << noteEnd << sjis("ご飯") << "たまご" << false;
    QTest::newRow("match at the very end of a field") << noteEnd << sjis("ご飯") << "たま" << true;
    // モ (83 82) then a kanji (9F 40): the bytes 82 9F in the middle are ぁ, but not as characters.
    QTest::newRow("none through half a character") << none << QByteArray("\x83\x82\x9F\x40") << "ぁ" << false;
    QTest::newRow("whole characters still found") << none << QByteArray("\x83\x82\x9F\x40") << "も" << true;
    // ｂ (82 82) then a byte of no character (A0): 82 A0 would be あ.
    QTest::newRow("none from a trail byte on") << none << QByteArray("\x82\x82\xA0") << "あ" << false;
    // 499 bytes plus 0x82 fill 備考１ to 500 bytes, so the lead byte is note1's last byte and its
    // trail byte 0xA0 opens the next field.
    QTest::newRow("a lead byte cut by the field's end")
        << QByteArray(499, 'x') + '\x82' << QByteArray("\xA0") << "あ" << false;

    // The counters' small ヶ, and a ka or ke after a numeral, are one character; other kana stay apart.
    QTest::newRow("counter: ヶ finds ケ") << none << sjis("1ケ月") << "1ヶ月" << true;
    QTest::newRow("counter: か finds ヶ") << none << sjis("3ヶ月") << "3か月" << true;
    QTest::newRow("counter: kanji numeral") << none << sjis("三ヵ所") << "三ケ所" << true;
    QTest::newRow("counter: half-width ｹ") << none << sjis("2ｹ月") << "2カ月" << true;
    // The numeral is needed in the stored text, not in the query: a query ヶ with nothing before it
    // still finds か after 1.
    QTest::newRow("counter: ヶ without a numeral") << none << sjis("1か月") << "ヶ月" << true;
    QTest::newRow("counter: ケ without a numeral finds ヶ") << none << sjis("1ヶ月") << "ケ月" << true;
    QTest::newRow("ケーキ is not カーキ") << none << sjis("カーキ色") << "ケーキ" << false;
    QTest::newRow("かーき is not ケーキ") << none << sjis("ケーキ") << "かーき" << false;
    QTest::newRow("カ after a digit still カ") << none << sjis("牛乳 2カップ") << "カップ" << true;
    // A numeral makes カ equal ケ only within the counter forms tested above, so けっぷ does not find
    // カップ.
    QTest::newRow("ka after a digit is not ke elsewhere") << none << sjis("1カップ") << "けっぷ" << false;
    // Voiced marks written apart in the query (combining, full-width or half-width).
    QTest::newRow("combining voiced mark") << none << sjis("ゼリー") << "ゼリー" << true;
    QTest::newRow("combining semi-voiced mark") << none << sjis("ﾊﾟﾝ粉") << "ぱん粉" << true;
    QTest::newRow("combining mark after hiragana") << none << sjis("ガーリック") << "がーりっく" << true;
    QTest::newRow("full-width mark after kana") << none << sjis("だし") << "タ゛シ" << true;
    QTest::newRow("half-width mark after full-width kana") << none << sjis("パセリ") << "ハﾟセリ" << true;
    // The query's mark composes with the kana, so ゼ searches for ゼ and not for the plain セ that is
    // stored.
    QTest::newRow("composed mark is not the bare kana") << none << sjis("セリ") << "ゼリ" << false;
    QTest::newRow("lone half-width mark finds ゛") << none << sjis("濁点（゛）") << "ﾞ" << true;
    QTest::newRow("lone combining mark finds ゛") << none << sjis("濁点（゛）") << "゙" << true;
    QTest::newRow("lone half-width semi-voiced finds ゜") << none << sjis("半濁点゜") << "ﾟ" << true;
    QTest::newRow("mark after a kana that takes none") << none << sjis("ｱﾞ") << "ア゙" << true;
    // The field holds text, yet a query of a noncharacter matches none of it.
    QTest::newRow("a noncharacter finds nothing") << none << sjis("か") << "﷐" << false;

    // はは is a different spelling from 母. With no spellings function it is missing, so the query
    // fails even though ショウユ is present.
    QTest::newRow("words in two fields") << sjis("母の味") << sjis("しょうゆ") << "はは ショウユ" << false;
    // The two words sit in different fields, and the query still matches: each word may be found
    // in any field.
    QTest::newRow("every word in any field") << sjis("母の味") << sjis("しょうゆ") << "母 ショウユ" << true;
    QTest::newRow("ideographic space separates") << sjis("母の味") << sjis("しょうゆ") << "母\u3000ショウユ" << true;
    QTest::newRow("one word missing") << sjis("母の味") << sjis("しょうゆ") << "母 みりん" << false;
}

void TestFullText::matching()
{
    QFETCH(QByteArray, note1);
    QFETCH(QByteArray, ingredients);
    QFETCH(QString, query);
    QFETCH(bool, found);
    const QByteArray slot = slotWith(note1, ingredients);
    // With no hit pointer, matches reports only whether every word was found.
    QCOMPARE(TextQuery(query).matches(slot.constData(), slot.size()), found);
}

void TestFullText::hitNamesFieldAndMarksMatch()
{
    RecipeRecord rec;
    rec.DishName = QStringLiteral("親子丼");
    rec.DishKind = 6; // 鶏肉料理
    rec.Method = QStringLiteral("鍋にだしを入れて火にかける。\r\n玉ねぎを煮て、とき卵ならぬﾀﾏｺﾞを回し入れる。");
    QByteArray slot(RECORD_LENGTH, '\0');
    // Method is longer than a snippet around the match, which the ellipsis check below relies on.
    encodeRecord(rec, slot.data());

    SearchHit hit;
    QVERIFY(TextQuery(QStringLiteral("たまご")).matches(slot.constData(), slot.size(), &hit));
    QCOMPARE(hit.dishName, QStringLiteral("親子丼"));
    QCOMPARE(hit.field, SearchField::Method);
    QCOMPARE(searchFieldCaption(hit.field), QStringLiteral("作り方"));
    // The marked part of the snippet is the stored half-width text, not the folded form of the
    // query.
    QCOMPARE(hit.snippet.mid(hit.matchStart, hit.matchLength), QStringLiteral("ﾀﾏｺﾞ"));
    QVERIFY2(hit.snippet.startsWith(QStringLiteral("…")), qPrintable(hit.snippet)); // cut before the match
    // The CR LF inside Method does not reach the snippet, which is shown on one line.
    QVERIFY(!hit.snippet.contains(QLatin1Char('\r')) && !hit.snippet.contains(QLatin1Char('\n')));

    // The dish kind's name counts as a field of its own, after the dish name.
    QVERIFY(TextQuery(QStringLiteral("肉")).matches(slot.constData(), slot.size(), &hit));
    QCOMPARE(hit.field, SearchField::DishKind);
    QCOMPARE(hit.snippet.mid(hit.matchStart, hit.matchLength), QStringLiteral("肉"));
}

void TestFullText::hitInEachTextField_data()
{
    // An index into the texts array in hitInEachTextField, choosing which member of RecipeRecord
    // receives the word.
    QTest::addColumn<int>("text"); // in the order of the record's texts below
    // The field's width in bytes once encoded; the word is placed so that it ends exactly there.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("caption");

    QTest::newRow("dish name") << 0 << 40 << int(SearchField::DishName) << QStringLiteral("料理名");
    QTest::newRow("note 1") << 1 << 500 << int(SearchField::Note1) << QStringLiteral("備考１");
    QTest::newRow("ingredients") << 2 << 2000 << int(SearchField::Ingredients) << QStringLiteral("材料・分量");
    QTest::newRow("method") << 3 << 10000 << int(SearchField::Method) << QStringLiteral("作り方");
    QTest::newRow("nutrients") << 4 << 2000 << int(SearchField::Nutrients) << QStringLiteral("栄養素");
    QTest::newRow("note 2") << 5 << 500 << int(SearchField::Note2) << QStringLiteral("備考２");
}

// A word in the last bytes of one field, the others blank: the hit names that field and the
// main window's caption for it.
void TestFullText::hitInEachTextField()
{
    QFETCH(int, text);
    QFETCH(int, width);
    QFETCH(int, field);
    QFETCH(QString, caption);
    constexpr QString RecipeRecord::*texts[] = {&RecipeRecord::DishName,    &RecipeRecord::Note1,
                                                &RecipeRecord::Ingredients, &RecipeRecord::Method,
                                                &RecipeRecord::Nutrients,   &RecipeRecord::Note2};
    RecipeRecord rec;
    // The two kanji take four bytes in CP932, so width minus four x's plus the word fills the
    // field to its last byte. For Method that is 9996 plus 4, or 10000.
    rec.*texts[text] = QString(width - 4, QLatin1Char('x')) + QStringLiteral("目印");
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(rec, slot.data());

    SearchHit hit;
    QVERIFY(TextQuery(QStringLiteral("目印")).matches(slot.constData(), slot.size(), &hit));
    QCOMPARE(int(hit.field), field);
    QCOMPARE(hit.snippet.mid(hit.matchStart, hit.matchLength), QStringLiteral("目印"));
    QCOMPARE(searchFieldCaption(hit.field), caption);
    // DishKind has no row of its own, as it holds no stored text, so its caption is checked here.
    QCOMPARE(searchFieldCaption(SearchField::DishKind), QStringLiteral("料理の種類"));
}

void TestFullText::counterSpellingsFindEachOther()
{
    // The last spelling uses a full-width digit and a half-width ｹ, so the numeral may be of
    // either width.
    const QStringList spellings = {"1ヶ月", "1ケ月", "1か月", "1カ月", "1ヵ月", "１ｹ月"};
    for (const QString& stored : spellings) {
        // Every spelling is stored in turn and queried by all six, making 36 pairs. The
        // surrounding text keeps the counter away from either end of the field.
        const QByteArray slot = slotWith({}, sjis(QStringLiteral("冷凍で") + stored + QStringLiteral("もつ")));
        for (const QString& query : spellings)
            QVERIFY2(TextQuery(query).matches(slot.constData(), slot.size()),
                     qPrintable(query + QStringLiteral(" in ") + stored));
    }
}

void TestFullText::everyWordCounts()
{
    // 70 words stored; a query of all of them, or of 64 of them and one that is missing.
    QStringList stored;
    // Three zero-padded digits give all 70 words the same length, so no word lies inside another.
    for (int i = 0; i < 70; ++i)
        stored << QStringLiteral("語%1").arg(i, 3, 10, QLatin1Char('0'));
    // Each word is five bytes (語 takes two, plus three digits); 70 words and 69 spaces make 419
    // bytes, which fits in the 500-byte 備考１.
    const QByteArray slot = slotWith(sjis(stored.join(QLatin1Char(' '))), {});
    const TextQuery all(stored.join(QLatin1Char(' ')));
    // All 70 words are kept; wordCount is not capped at 64.
    QCOMPARE(all.wordCount(), 70);
    QVERIFY(all.matches(slot.constData(), slot.size()));
    // 0 puts the missing word first and 64 puts it last. 100 is clamped by qMin to 64, so it also
    // appends. Either way the 65th word still decides the result.
    for (const int missingAt : {64, 0, 100}) {
        QStringList words = stored.mid(0, 64);
        words.insert(qMin(missingAt, int(words.size())), QStringLiteral("存在しない言葉"));
        QVERIFY2(!TextQuery(words.join(QLatin1Char(' '))).matches(slot.constData(), slot.size()),
                 qPrintable(QString::number(missingAt)));
    }
}

void TestFullText::kindNameOnlyWhenChosen_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");

    // Kind 0's name is not searchable, with or without its brackets, unlike kind 1 below whose
    // name holds the same word.
    QTest::newRow("(なし) is no text") << 0 << "なし" << false;
    QTest::newRow("(なし) with its brackets") << 0 << "(なし)" << false;
    QTest::newRow("no kind chosen") << -1 << "なし" << false;
    QTest::newRow("a chosen kind holding なし") << 1 << "なし" << true;
    QTest::newRow("a chosen kind") << 21 << "けーき" << true;
}

void TestFullText::kindNameOnlyWhenChosen()
{
    QFETCH(int, kind);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // The note and ingredients hold neither なし nor けーき, so a match here can come only from the
    // kind's name; that is why the field is checked when found.
    const QByteArray slot = slotWith(sjis("母の味"), sjis("しょうゆ"), kind);
    SearchHit hit;
    QCOMPARE(TextQuery(query).matches(slot.constData(), slot.size(), &hit), found);
    if (found)
        QCOMPARE(hit.field, SearchField::DishKind);
}

void TestFullText::snippetMarksEveryWord()
{
    RecipeRecord rec;
    rec.DishName = QStringLiteral("卵焼き");
    rec.DishKind = 18; // サラダ
    rec.Ingredients = QStringLiteral("ﾀﾏｺﾞ 2個、しょうゆ 少々、たまご焼き器");
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(rec, slot.data());

    // Each word's every match in the snippet, overlapping ones as one; the first match is one of them.
    SearchHit hit;
    // たまご matches ﾀﾏｺﾞ and the たまご in たまご焼き器. まご焼 overlaps the second of these, and the two merge
    // into one mark, たまご焼. The marks come out in snippet order.
    QVERIFY(TextQuery(QStringLiteral("たまご ショウユ まご焼")).matches(slot.constData(), slot.size(), &hit));
    QCOMPARE(hit.field, SearchField::Ingredients);
    QStringList marked;
    for (const SearchHit::Mark& m : hit.marks)
        marked << hit.snippet.mid(m.start, m.length);
    QCOMPARE(marked, (QStringList{"ﾀﾏｺﾞ", "しょうゆ", "たまご焼"}));
    QCOMPARE(hit.marks.front(), (SearchHit::Mark{hit.matchStart, hit.matchLength}));

    // In a kind's name, and nothing without the snippet.
    QVERIFY(TextQuery(QStringLiteral("サ ダ")).matches(slot.constData(), slot.size(), &hit));
    QCOMPARE(hit.field, SearchField::DishKind);
    QCOMPARE(hit.marks, (std::vector<SearchHit::Mark>{{0, 1}, {2, 1}}));
    // HitDetail::NameOnly leaves marks empty even though the same hit held marks from the call
    // before.
    QVERIFY(TextQuery(QStringLiteral("サ ダ")).matches(slot.constData(), slot.size(), &hit, HitDetail::NameOnly));
    QVERIFY(hit.marks.empty());
}

void TestFullText::wordFoundByAnySpelling()
{
    RecipeRecord rec;
    rec.DishName = QStringLiteral("しりしり");
    rec.Ingredients = QStringLiteral("人参 1本、玉子 1個");
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(rec, slot.data());
    QStringList asked;
    // The function records each word it is asked for and returns the word itself among its
    // spellings. Words it does not know get just themselves.
    const WordSpellings spellings = [&asked](const QString& word) {
        asked << word;
        if (word == u"にんじん")
            return QStringList{word, QStringLiteral("人参"), QStringLiteral("ニンジン")};
        if (word == u"たまご")
            return QStringList{word, QStringLiteral("卵"), QStringLiteral("玉子")};
        return QStringList{word};
    };

    // Each word is found by any of its spellings, every word still counts, and each word's
    // spellings are asked for once.
    SearchHit hit;
    QVERIFY(
        TextQuery(QStringLiteral("にんじん たまご にんじん"), spellings).matches(slot.constData(), slot.size(), &hit));
    // にんじん is typed twice but asked for once, and the order follows the first appearance of each
    // word.
    QCOMPARE(asked, (QStringList{"にんじん", "たまご"}));
    QStringList marked;
    for (const SearchHit::Mark& m : hit.marks)
        marked << hit.snippet.mid(m.start, m.length);
    // The marks show the stored spellings 人参 and 玉子, not the readings that were typed.
    QCOMPARE(marked, (QStringList{"人参", "玉子"}));
    // ごぼう has no spelling present in the record, so one missing word fails the whole query.
    QVERIFY(!TextQuery(QStringLiteral("にんじん ごぼう"), spellings).matches(slot.constData(), slot.size()));
    // Without them, a word is only itself.
    QVERIFY(!TextQuery(QStringLiteral("にんじん")).matches(slot.constData(), slot.size()));
}

void TestFullText::emptyQueryFindsNothing()
{
    const QByteArray slot = slotWith({}, sjis("たまご"));
    // A null string, ASCII spaces and ideographic spaces mixed with an ASCII one are all empty
    // queries.
    for (const QString& q : {QString(), QStringLiteral("   "), QStringLiteral("\u3000 \u3000")}) {
        const TextQuery query(q);
        QVERIFY(query.isEmpty());
        QVERIFY(!query.matches(slot.constData(), slot.size()));
    }
}

void TestFullText::fileSearchInOrderWithinCount()
{
    QTemporaryDir dir;
    // Writes a file of 300 sample recipes, three of which are then overwritten in place.
    const QString path = testsupport::writeRecipeFile(dir.filePath(QStringLiteral("r.zlr")), 300);
    // Recipe 250 holds the word; recipe 300 too, but only 299 are counted.
    for (int n : {7, 250, 300}) {
        RecipeRecord rec = testsupport::sampleRecipe(n);
        rec.Note2 = QStringLiteral("秘伝のタレ");
        QByteArray slot(RECORD_LENGTH, '\0');
        encodeRecord(rec, slot.data());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The encoded slot goes at byte offset n times RECORD_LENGTH; the search below reports
        // that slot as recipe n.
        QVERIFY(f.seek(qint64(n) * RECORD_LENGTH));
        QCOMPARE(f.write(slot), RECORD_LENGTH);
    }
    // Once from the page cache, once with the file dropped from it (read from the disk).
    for (const bool evicted : {false, true}) {
        if (evicted) {
            // fdatasync writes the new slots out first, as dirty pages are not dropped by
            // POSIX_FADV_DONTNEED; the second pass then reads from the disk.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            QVERIFY(fd >= 0);
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        QList<int> numbers;
        // The count of 299 keeps recipe 300 out. The callback gathers each hit's number in the
        // order searchFile reports them.
        QVERIFY(searchFile(path, 299, TextQuery(QStringLiteral("秘伝 たれ")),
                           [&](const SearchHit& h) { numbers << h.number; }));
        // Hits arrive in ascending recipe order, and the same in both passes.
        QCOMPARE(numbers, QList<int>({7, 250}));
    }
    // The window reads the text around a match as a hit comes into view: from the recipe as
    // it is then, and nothing for one that no longer holds the words or is not there.
    const TextQuery query(QStringLiteral("秘伝 たれ"));
    SearchHit hit;
    // Re-reads the one recipe and fills the hit, field and snippet, as the match stands now.
    QVERIFY(readHitDetail(path, 250, query, &hit));
    QCOMPARE(hit.number, 250);
    QCOMPARE(hit.field, SearchField::Note2);
    QCOMPARE(hit.snippet.mid(hit.matchStart, hit.matchLength), QStringLiteral("秘伝"));
    Error error;
    QVERIFY(!readHitDetail(path, 8, query, &hit, &error));
    QVERIFY(!readHitDetail(path, 5000, query, &hit, &error));
    // Neither a recipe without the words nor a number past the file's end counts as an error; both
    // just return false.
    QCOMPARE(error.code, Error::Code::None);
    QVERIFY(!readHitDetail(dir.filePath(QStringLiteral("none.zlr")), 250, query, &hit, &error));
    // A missing file is the one case here that sets an error code.
    QCOMPARE(error.code, Error::Code::OpenFailed);
}

void TestFullText::stoppedSearchEnds()
{
    QTemporaryDir dir;
    const QString path = testsupport::writeRecipeFile(dir.filePath(QStringLiteral("r.zlr")), 600);
    std::stop_source stop;
    int hits = 0;
    // Every sample recipe has a dish name; stopping at the first hit ends the search early.
    const bool searched = searchFile(
        path, 600, TextQuery(QStringLiteral("1")),
        [&](const SearchHit&) {
            ++hits;
            // The stop is requested from inside the hit callback, on the search's own thread.
            stop.request_stop();
        },
        stop.get_token());
    // A stopped search still reports success; it is not an error.
    QVERIFY(searched);
    QVERIFY(stop.stop_requested());
    // Fewer than 600 hits shows the scan ended before reporting every recipe.
    QVERIFY(hits < 600);
}

void TestFullText::missingFileFails()
{
    QTemporaryDir dir;
    Error error;
    QVERIFY(!searchFile(
        dir.filePath(QStringLiteral("none.zlr")), 3, TextQuery(QStringLiteral("a")), [](const SearchHit&) {}, {},
        &error));
    QCOMPARE(error.code, Error::Code::OpenFailed);
    // The error carries the system's text for the failed open as well as its code.
    QVERIFY(!error.systemText().isEmpty());
}

// No GUI application is needed, since matching and file scanning work on bytes only.
QTEST_GUILESS_MAIN(TestFullText)
#include "tst_fulltext.moc"
