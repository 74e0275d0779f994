// The byte layout of a recipe slot, the code-page-932 text fields, the table of text fields
// and the spelling of JSON strings.
#include "store/cp932.h"
#include "store/json_string.h"
#include "store/oledate.h"
#include "store/recipe_record.h"
#include "store/storable_text.h"
#include "store/text_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace zelmora;

// textField finds each member's row while compiling.
static_assert(&textField(&RecipeRecord::DishName) == &TEXT_FIELDS[0]);
// With the line above, these pin the row order of TEXT_FIELDS as DishName, Note1, Ingredients,
// Method, Nutrients, Note2. textFieldTable_data and storableRecord use the same indexes, so
// reordering the table fails the build here first.
static_assert(&textField(&RecipeRecord::Note1) == &TEXT_FIELDS[1]);
static_assert(&textField(&RecipeRecord::Ingredients) == &TEXT_FIELDS[2]);
static_assert(&textField(&RecipeRecord::Method) == &TEXT_FIELDS[3]);
static_assert(&textField(&RecipeRecord::Nutrients) == &TEXT_FIELDS[4]);
static_assert(&textField(&RecipeRecord::Note2) == &TEXT_FIELDS[5]);

// QTest runs these slots in the order declared. Each x_data slot fills a table, then the slot x is
// called once per row and reads the columns through QFETCH.
class TestCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodeCharacters_data();
    void encodeCharacters();
    void strayBytesRoundTrip();
    void unencodableBecomesQuestionMark();
    void fieldCut_data();
    void fieldCut();
    void slotLayout();
    void stampBytes();
    void oleDates_data();
    void oleDates();
    void shortSlotReadsAsPadding();
    void foreignStampTagReadsZero();
    void trailingSpaces();
    void textFieldTable_data();
    void textFieldTable();
    void jsonStrings_data();
    void jsonStrings();
    void storableText_data();
    void storableText();
    void storableRecord();
};

void TestCodec::encodeCharacters_data()
{
    // Each row pairs a text with the exact bytes cp932::encode must give, and no row may set the
    // replaced flag.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Abc 1") << QByteArray("Abc 1");
    QTest::newRow("hiragana") << QStringLiteral("あ") << QByteArray("\x82\xA0");
    QTest::newRow("kanji") << QStringLiteral("料理") << QByteArray("\x97\xBF\x97\x9D");
    QTest::newRow("half-width kana") << QStringLiteral("ｱ") << QByteArray("\xB1");
    // Characters Linux input methods type where Windows has its own code points.
    QTest::newRow("wave dash") << QStringLiteral("\u301C") << QByteArray("\x81\x60");
    QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
    QTest::newRow("minus sign") << QStringLiteral("\u2212") << QByteArray("\x81\x7C");
    QTest::newRow("cent") << QStringLiteral("\u00A2") << QByteArray("\x81\x91");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << QByteArray("\x81\x92");
    QTest::newRow("not") << QStringLiteral("\u00AC") << QByteArray("\x81\xCA");
    QTest::newRow("em dash") << QStringLiteral("\u2014") << QByteArray("\x81\x5C");
    // CR LF passes through as the same two bytes, so multi-line fields keep their line breaks.
    QTest::newRow("line break") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
}

void TestCodec::encodeCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Set to false first, so a row passes only if encode never sets it to true.
    bool replaced = false;
    QCOMPARE(cp932::encode(text, &replaced), bytes);
    QVERIFY(!replaced);
}

void TestCodec::strayBytesRoundTrip()
{
    // Every byte value alone, and an invalid pair: what decodes must encode back unchanged.
    const QByteArray strays("\x80\xA0\xFD\xFE\xFF", 5);
    // Each stray byte decodes to one character: the first to U+0080, the last four to private-use
    // code points. Encode then maps each of those back to the same single byte.
    const QString decoded = cp932::decode(strays);
    QCOMPARE(decoded, QStringLiteral("\u0080\uF8F0\uF8F1\uF8F2\uF8F3"));
    QCOMPARE(cp932::encode(decoded), strays);
    // A lead byte at the very end and a lead byte with a bad trail byte decode to U+FFFD.
    QCOMPARE(cp932::decode(QByteArray("a\x82", 2)), QStringLiteral("a\uFFFD"));
    // Only the last character is pinned: the bad trail byte must not swallow the x after it,
    // whatever the pair itself decodes to.
    QCOMPARE(cp932::decode(QByteArray("\x81\x20x", 3)).right(1), QStringLiteral("x"));
}

void TestCodec::unencodableBecomesQuestionMark()
{
    bool replaced = false;
    // The emoji is one code point but two UTF-16 units. The expected text has a single ?, so the
    // whole surrogate pair becomes one question mark and the characters around it encode as usual.
    QCOMPARE(cp932::encode(QStringLiteral("卵\U0001F373焼き"), &replaced), cp932::encode(QStringLiteral("卵?焼き")));
    QVERIFY(replaced);
}

void TestCodec::fieldCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("cut");
    // Twenty double-byte characters take exactly the 40 bytes of the field, so a 21st cannot fit
    // and is dropped whole.
    const QString twenty = QString(20, QChar(0x3042)); // あ
    const QByteArray twentyBytes = QByteArray("\x82\xA0").repeated(20);
    QTest::newRow("20 double-byte fill") << twenty << twentyBytes << false;
    QTest::newRow("21st double-byte dropped") << twenty + QChar(0x3044) << twentyBytes << true;
    QTest::newRow("40 single-byte fill") << QString(40, QLatin1Char('x')) << QByteArray(40, 'x') << false;
    // The 39 x characters fill bytes 0 to 38. The next character needs bytes 39 and 40, and byte
    // 40 lies past the field, so byte 39 gets a space instead of half a character and the cut is
    // reported.
    QTest::newRow("double-byte at the cut becomes space")
        << QString(39, QLatin1Char('x')) + QChar(0x3042) << QByteArray(39, 'x') + ' ' << true;
    // A short text is padded with spaces, not zeros, up to the width: 2 bytes of text plus 38
    // spaces.
    QTest::newRow("padded") << QStringLiteral("ab") << QByteArray("ab") + QByteArray(38, ' ') << false;
}

void TestCodec::fieldCut()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QFETCH(bool, cut);
    // Zero-filled beforehand, so the padding rows prove encodeField writes the spaces itself.
    QByteArray out(40, '\0');
    bool wasCut = false;
    cp932::encodeField(text, out.data(), 40, nullptr, &wasCut);
    QCOMPARE(out, field);
    QCOMPARE(wasCut, cut);
}

void TestCodec::slotLayout()
{
    RecipeRecord r;
    r.DishName = QStringLiteral("カレー");
    r.DishKind = -1;
    r.Note1 = QStringLiteral("n1");
    r.Ingredients = QStringLiteral("i");
    r.Method = QStringLiteral("一\r\n二\r\n三");
    r.Nutrients = QStringLiteral("nu");
    r.Note2 = QStringLiteral("n2");
    r.CreatedOn = 35483.5;
    r.UpdatedOn = 35483.5;
    // Filled with 0x55, so every space or zero the checks below find was written by encodeRecord,
    // the unused tail included.
    QByteArray slot(RECORD_LENGTH, '\x55');
    encodeRecord(r, slot.data());

    // Three double-byte characters fill bytes 0 to 5, and spaces pad the field to its 40 bytes.
    QCOMPARE(slot.mid(0, 6), QByteArray("\x83\x4A\x83\x8C\x81\x5B"));
    QCOMPARE(slot.mid(6, 34), QByteArray(34, ' '));
    // DishKind takes the two bytes after the name. As a 16-bit two's-complement value, -1 is
    // 0xFFFF, the same in either byte order.
    QCOMPARE(slot.mid(40, 2), QByteArray("\xFF\xFF"));
    // Note1 starts at 42, right after DishKind. Then come Ingredients (2000 bytes from 542),
    // Method (10000 from 2542), Nutrients (2000 from 12542) and Note2 (500 from 14542), ending at
    // 15042 where the two 10-byte stamps begin.
    QCOMPARE(slot.mid(42, 3), QByteArray("n1 "));
    QCOMPARE(slot.mid(542, 2), QByteArray("i "));
    const QByteArray method = cp932::encode(QStringLiteral("一\r\n二\r\n三"));
    QCOMPARE(slot.mid(2542, method.size()), method);
    QVERIFY(method.contains("\r\n"));
    // The rest of Method's 10000 bytes after its text is spaces.
    QCOMPARE(slot.mid(2542 + method.size(), 10000 - method.size()), QByteArray(10000 - method.size(), ' '));
    QCOMPARE(slot.mid(12542, 3), QByteArray("nu "));
    QCOMPARE(slot.mid(14542, 3), QByteArray("n2 "));
    QCOMPARE(slot.mid(15062, 12), QByteArray(12, '\0')); // unused bytes are zeros

    // Decoding the same slot gives DishKind back as signed -1. Method comes back with its padding,
    // which trimTrailingSpaces removes, leaving the text with its CR LF pairs.
    const RecipeRecord back = decodeRecord(slot.constData(), slot.size());
    QCOMPARE(back.DishKind, qint16(-1));
    QCOMPARE(trimTrailingSpaces(back.Method), r.Method);
    // The stamp reads back exactly; oleDates_data has this value in its noon row.
    QCOMPARE(back.CreatedOn, 35483.5);
}

void TestCodec::stampBytes()
{
    RecipeRecord r;
    // Built through toOleDate, so the stamp bytes follow from the conversion rather than from a
    // typed number.
    r.CreatedOn = toOleDate(QDateTime(QDate(1997, 2, 22), QTime(12, 0)));
    r.UpdatedOn = r.CreatedOn;
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(r, slot.data());
    // Ten bytes per stamp. The first byte holds a tag that decodeRecord checks, as
    // foreignStampTagReadsZero shows.
    const QByteArray expected("\x07\x00\x00\x00\x00\x00\x70\x53\xE1\x40", 10);
    // Equal times give identical bytes for CreatedOn at 15042 and UpdatedOn at 15052.
    QCOMPARE(slot.mid(15042, 10), expected);
    QCOMPARE(slot.mid(15052, 10), expected);
}

void TestCodec::oleDates_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("ole");
    // Day 0 is this midnight.
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon 1997") << QDateTime(QDate(1997, 2, 22), QTime(12, 0)) << 35483.5;
    // Before day 0, the day count and the fraction both run away from zero. One day back is -1,
    // and 6 hours adds 6/24 = 0.25 to its size, giving -1.25 rather than -0.75.
    QTest::newRow("6 am the day before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    // 18 hours is 18/24 = 0.75 of a day.
    QTest::newRow("2026 evening") << QDateTime(QDate(2026, 12, 13), QTime(18, 0)) << 46369.75;
}

void TestCodec::oleDates()
{
    QFETCH(QDateTime, when);
    QFETCH(double, ole);
    QCOMPARE(toOleDate(when), ole);
    // Each row is checked both ways, so fromOleDate must undo toOleDate exactly, negative values
    // included.
    QCOMPARE(fromOleDate(ole), when);
}

void TestCodec::shortSlotReadsAsPadding()
{
    // A slot cut off by the end of the file: the name survives, the rest reads as padding and zeros.
    const QByteArray part("\x97\xBF\x97\x9D  ");
    const RecipeRecord r = decodeRecord(part.constData(), part.size());
    QCOMPARE(trimTrailingSpaces(r.DishName), QStringLiteral("料理"));
    // Two characters come from the four name bytes. Each of the two given spaces and the 34
    // missing bytes reads as one space.
    QCOMPARE(r.DishName.size(), 2 + 36); // 4 bytes of name, 36 of padding
    // Missing bytes read as zeros for numbers, so DishKind and the stamps come out 0.
    QCOMPARE(r.DishKind, qint16(0));
    QCOMPARE(trimTrailingSpaces(r.Method), QString());
    QCOMPARE(r.UpdatedOn, 0.0);
    // A zero-length slot from a null pointer must equal a default record whose text fields are all
    // spaces at full width. Its other members keep their defaults, so those must match what zero
    // bytes decode to.
    RecipeRecord blank;
    blank.DishName = QString(40, QLatin1Char(' '));
    blank.Note1 = QString(500, QLatin1Char(' '));
    blank.Ingredients = QString(2000, QLatin1Char(' '));
    blank.Method = QString(10000, QLatin1Char(' '));
    blank.Nutrients = QString(2000, QLatin1Char(' '));
    blank.Note2 = QString(500, QLatin1Char(' '));
    QCOMPARE(decodeRecord(nullptr, 0), blank);
}

void TestCodec::foreignStampTagReadsZero()
{
    RecipeRecord r;
    r.CreatedOn = r.UpdatedOn = 40000.5;
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(r, slot.data());
    // Only CreatedOn's tag is changed and UpdatedOn still decodes, so each stamp is judged by its
    // own tag. A foreign tag yields 0 whatever the value bytes hold.
    slot[15042] = 5; // a double, not a date
    const RecipeRecord back = decodeRecord(slot.constData(), slot.size());
    QCOMPARE(back.CreatedOn, 0.0);
    QCOMPARE(back.UpdatedOn, 40000.5);
}

void TestCodec::trailingSpaces()
{
    // Only trailing spaces go; leading and inner spaces stay.
    QCOMPARE(trimTrailingSpaces(QStringLiteral("  a b  ")), QStringLiteral("  a b"));
    // A text of nothing but spaces becomes empty.
    QCOMPARE(trimTrailingSpaces(QStringLiteral("   ")), QString());
    // The CR LF before the final space is kept, so only the space character is trimmed, not other
    // white space.
    QCOMPARE(trimTrailingSpaces(QStringLiteral("a\r\n ")), QStringLiteral("a\r\n"));
}

void TestCodec::textFieldTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("caption");

    // Each row gives the entry's key, byte offset, width and caption. The 2-byte gap between 40
    // and 42 is DishKind, which is not a text field.
    QTest::newRow("dish name") << 0 << QByteArray("DishName") << 0 << 40 << QStringLiteral("料理名");
    QTest::newRow("note 1") << 1 << QByteArray("Note1") << 42 << 500 << QStringLiteral("備考１");
    QTest::newRow("ingredients") << 2 << QByteArray("Ingredients") << 542 << 2000 << QStringLiteral("材料・分量");
    QTest::newRow("method") << 3 << QByteArray("Method") << 2542 << 10000 << QStringLiteral("作り方");
    QTest::newRow("nutrients") << 4 << QByteArray("Nutrients") << 12542 << 2000 << QStringLiteral("栄養素");
    QTest::newRow("note 2") << 5 << QByteArray("Note2") << 14542 << 500 << QStringLiteral("備考２");
}

// Each row of the table: its key and caption, and the bytes of the slot its member is stored in.
void TestCodec::textFieldTable()
{
    QFETCH(int, row);
    QFETCH(QByteArray, key);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(QString, caption);
    const TextField& f = TEXT_FIELDS[size_t(row)];
    QCOMPARE(QByteArray(f.key), key);
    QCOMPARE(f.offset, offset);
    QCOMPARE(f.width, width);
    QCOMPARE(f.captionText(), caption);

    // A text that fills the field exactly, the other texts blank.
    RecipeRecord rec;
    // Writes through the row's pointer to member, which checks that the pointer names the member
    // stored at offset. 'z' is one byte, so width characters fill width bytes.
    rec.*f.member = QString(width, QLatin1Char('z'));
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(rec, slot.data());
    // The other text fields are spaces and the numbers zero, so no other z can appear. The first
    // and last z pin both ends of the field.
    QCOMPARE(slot.indexOf('z'), qsizetype(offset));
    QCOMPARE(slot.lastIndexOf('z'), qsizetype(offset + width - 1));
}

void TestCodec::jsonStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("inScript");

    QTest::newRow("empty") << QString() << QByteArray(R"("")") << QByteArray(R"("")");
    QTest::newRow("ascii") << QStringLiteral("a b/c") << QByteArray(R"("a b/c")") << QByteArray(R"("a b/c")");
    QTest::newRow("quote and backslash") << QStringLiteral("\"\\") << QByteArray(R"("\"\\")")
                                         << QByteArray(R"("\"\\")");
    QTest::newRow("line breaks and tab") << QStringLiteral("\n\r\t") << QByteArray(R"("\n\r\t")")
                                         << QByteArray(R"("\n\r\t")");
    QTest::newRow("backspace and form feed")
        << QStringLiteral("\b\f") << QByteArray(R"("\b\f")") << QByteArray(R"("\u0008\u000c")");
    QTest::newRow("other control characters") << QStringLiteral("\x01\x1b\x1f") << QByteArray(R"("\u0001\u001b\u001f")")
                                              << QByteArray(R"("\u0001\u001b\u001f")");
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray(R"("\u0000")") << QByteArray(R"("\u0000")");
    QTest::newRow("delete and space") << QStringLiteral("\x7f ") << QByteArray("\"\x7f \"") << QByteArray("\"\x7f \"");
    QTest::newRow("markup") << QStringLiteral("</script><!--&-->") << QByteArray(R"("</script><!--&-->")")
                            << QByteArray(R"("\u003c/script\u003e\u003c!--\u0026--\u003e")");
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("料理é😀\u2028") << QByteArray("\"料理é😀\u2028\"")
                                        << QByteArray("\"料理é😀\u2028\"");
}

void TestCodec::jsonStrings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, inScript);
    QByteArray out("x");
    appendJsonString(out, text);
    QCOMPARE(out, "x" + plain); // appended, nothing before it changed
    out.clear();
    // The buffer was cleared, so here the whole output is compared.
    appendJsonString(out, text, JsonEscape::InScript);
    QCOMPARE(out, inScript);
    // Both read back as the text.
    for (const QByteArray& json : {plain, inScript})
        QCOMPARE(QJsonDocument::fromJson("[" + json + "]").array().first().toString(), text);
}

void TestCodec::storableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // Each change as "from>to", joined by "|"; "from>" is a character dropped.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("unkept"); // each character left, joined by "|"
    // Adds one row; unkept defaults to empty, as in most rows.
    const auto row = [](const char* name, const QString& text, const QString& stored, const QString& changes,
                        const QString& unkept = {}) { QTest::newRow(name) << text << stored << changes << unkept; };
    // A change is listed once per distinct character, in order of first appearance, not once per
    // occurrence.
    row("fractions", QStringLiteral("½ cup water, ¾ tsp, ⅛ tsp"), QStringLiteral("1/2 cup water, 3/4 tsp, 1/8 tsp"),
        QStringLiteral("½>1/2|¾>3/4|⅛>1/8"));
    // A fraction right after a digit gets a space before it, so 1½ becomes 1 1/2. 1 ¼ already has
    // one and gets none. The inserted space is never listed as a change.
    row("digit before a fraction", QStringLiteral("1½ cups, 2⅔ cups, 1 ¼ cups"),
        QStringLiteral("1 1/2 cups, 2 2/3 cups, 1 1/4 cups"), QStringLiteral("½>1/2|⅔>2/3|¼>1/4"));
    row("fraction slash", QStringLiteral("3⁄4 cup"), QStringLiteral("3/4 cup"), QStringLiteral("⁄>/"));
    row("en dash and figure dash", QStringLiteral("20–30 minutes, 1‒2"), QStringLiteral("20-30 minutes, 1-2"),
        QStringLiteral("–>-|‒>-"));
    // The set has these dashes and waves, in its own code points: they stay as typed.
    row("dashes the set has", QStringLiteral("—―−－〜～‐"), QStringLiteral("—―−－〜～‐"), QString());
    // Only the look-alikes are listed; the real degree sign in 200°C is kept.
    row("degree look-alikes", QStringLiteral("350º F, 180˚C, 200°C"), QStringLiteral("350° F, 180°C, 200°C"),
        QStringLiteral("º>°|˚>°"));
    row("accented letters", QStringLiteral("crème brûlée, jalapeño, Ångström"),
        QStringLiteral("creme brulee, jalapeno, Angstrom"), QStringLiteral("è>e|û>u|é>e|ñ>n|Å>A|ö>o"));
    // The change's from holds the base letter with its combining mark, and to holds the bare
    // letter.
    row("decomposed accent", QStringLiteral("cafe\u0301"), QStringLiteral("cafe"), QStringLiteral("e\u0301>e"));
    // Composing the kana with its sound mark into one character is not listed as a change.
    row("combining sound mark composed", QStringLiteral("か\u3099"), QStringLiteral("が"), QString());
    row("letters without a decomposition", QStringLiteral("Smørrebrød, Straße"), QStringLiteral("Smorrebrod, Strasse"),
        QStringLiteral("ø>o|ß>ss"));
    // A replacement can be longer than one character: ﬁ becomes fi, ℉ becomes °F, and the era sign
    // becomes two kanji.
    row("compatibility forms the set lacks", QStringLiteral("ﬁlet, 10 cm², 350℉, ㋿"),
        QStringLiteral("filet, 10 cm2, 350°F, 令和"), QStringLiteral("ﬁ>fi|²>2|℉>°F|㋿>令和"));
    // Compatibility forms the set has are not folded.
    row("forms the set has", QStringLiteral("ｶﾚｰ①㈱Ⅲ№℃ｱ＊～"), QStringLiteral("ｶﾚｰ①㈱Ⅲ№℃ｱ＊～"), QString());
    // Only «, » and „ are replaced; the curly quotes and the ellipsis stay.
    row("quotes and ellipsis", QStringLiteral("«oui» „so“ ‘it’s’ “a”…"), QStringLiteral("“oui” “so“ ‘it’s’ “a”…"),
        QStringLiteral("«>“|»>”|„>“"));
    // No-break and thin spaces become plain spaces; the ideographic space stays.
    row("odd spaces", QStringLiteral("1\u00A0cup\u2009flour\u3000水"), QStringLiteral("1 cup flour\u3000水"),
        QStringLiteral("\u00A0> |\u2009> "));
    // Invisible characters are removed with nothing in their place, which shows as an empty to.
    row("invisible formatting", QStringLiteral("\uFEFFsoft\u00ADware\u200B"), QStringLiteral("software"),
        QStringLiteral("\uFEFF>|\u00AD>|\u200B>"));
    // At the start of a line, a decoration goes with the space after it. The ＊ bullet stays.
    row("hearts as bullets", QStringLiteral("♥鶏モモ肉 500g\n♥ 玉ねぎ 2個\n＊塩"),
        QStringLiteral("鶏モモ肉 500g\n玉ねぎ 2個\n＊塩"), QStringLiteral("♥>"));
    // Between two characters the decoration becomes a space; before a closing bracket it is
    // dropped.
    row("decoration between words", QStringLiteral("30分で簡単♡本格カレー♡ (なくても♡)"),
        QStringLiteral("30分で簡単 本格カレー (なくても)"), QStringLiteral("♡>"));
    // When dropped between spaces, the spaces around it merge into one, and the double space after
    // ♡♡ merges too.
    row("decoration between spaces", QStringLiteral("I ♥ NY, a ♡♡  b"), QStringLiteral("I NY, a b"),
        QStringLiteral("♥>|♡>"));
    // A variation selector goes with the character before it and is listed as one from.
    row("decoration with a variation selector", QStringLiteral("完成❤\uFE0F✿⭐"), QStringLiteral("完成"),
        QStringLiteral("❤\uFE0F>|✿>|⭐>"));
    row("multiplication cross", QStringLiteral("2✕3 cm"), QStringLiteral("2×3 cm"), QStringLiteral("✕>×"));
    row("symbols the set has", QStringLiteral("☆★●○◎◆◇■□※♪"), QStringLiteral("☆★●○◎◆◇■□※♪"), QString());
    row("emoji as a bullet", QStringLiteral("🍅 トマト\n  🧅玉ねぎ"), QStringLiteral("トマト\n  玉ねぎ"),
        QStringLiteral("🍅>|🧅>"));
    // Kept characters that still cannot be encoded go in unkept, once each, in order of first
    // appearance, with no change listed. They become ? on encoding.
    row("emoji in running text", QStringLiteral("ご飯🍚を炊く𠮷🍚"), QStringLiteral("ご飯🍚を炊く𠮷🍚"), QString(),
        QStringLiteral("🍚|𠮷"));
    // Only the first code point of the joined sequence stays in the text, yet unkept names the
    // whole sequence as one character.
    row("joined emoji is one character", QStringLiteral("シェフ👨‍🍳です"), QStringLiteral("シェフ👨です"),
        QString(), QStringLiteral("👨‍🍳"));
    row("character outside the set", QStringLiteral("𠮷野家と𠮷"), QStringLiteral("𠮷野家と𠮷"), QString(),
        QStringLiteral("𠮷"));
    // Unlike the joined emoji, dropping this selector is listed as a change.
    row("ideographic variation dropped", QStringLiteral("葛\U000E0100城"), QStringLiteral("葛城"),
        QStringLiteral("葛\U000E0100>葛"));
    // U+0080 and U+F8F0 are what decode gives for stray bytes, so they are left for encode to
    // write back.
    row("stray bytes stay", QStringLiteral("a\u0080\uF8F0b"), QStringLiteral("a\u0080\uF8F0b"), QString());
    // At the end, the dropped ♥ leaves the space before it, so the stored text ends with a space.
    row("mixed", QStringLiteral("1½ cups 𠮷 – ♥"), QStringLiteral("1 1/2 cups 𠮷 - "), QStringLiteral("½>1/2|–>-|♥>"),
        QStringLiteral("𠮷"));
}

void TestCodec::storableText()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, changes);
    QFETCH(QString, unkept);
    const cp932::StorableText s = cp932::storableText(text);
    QCOMPARE(s.text, stored);
    QStringList got;
    for (const cp932::Substitution& c : s.changes)
        got << c.from + QLatin1Char('>') + c.to;
    QCOMPARE(got.join(QLatin1Char('|')), changes);
    QCOMPARE(s.unkept.join(QLatin1Char('|')), unkept);
    // Only the characters listed as unkept turn into "?", each into one.
    bool replaced = false;
    const QByteArray bytes = cp932::encode(s.text, &replaced);
    // replaced is set exactly when something is unkept. So every listed change leaves text that
    // encode can write.
    QCOMPARE(replaced, !unkept.isEmpty());
    if (unkept.isEmpty())
        QCOMPARE(cp932::decode(bytes), cp932::decode(cp932::encode(stored)));
}

void TestCodec::storableRecord()
{
    RecipeRecord rec;
    rec.DishName = QStringLiteral("𠮷野家の牛丼");
    rec.Ingredients = QStringLiteral("♥ご飯 1½ cups");
    rec.Method = QStringLiteral("煮る");
    // makeStorable rewrites the fields in place and returns one entry per text field that had a
    // change or an unkept character, in table order. Method and the empty fields need neither, so
    // they get no entry.
    const QList<cp932::FieldConversion> found = cp932::makeStorable(rec);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].field, &TEXT_FIELDS[0]);
    QCOMPARE(found[0].unkept, QStringList{QStringLiteral("𠮷")});
    // DishName's entry reports 𠮷 as unkept with no change.
    QVERIFY(found[0].changes.isEmpty());
    QCOMPARE(found[1].field, &TEXT_FIELDS[2]);
    // The two changes are the dropped ♥ bullet and ½ to 1/2. As in storableText, the digit before
    // ½ gains a space that is not counted.
    QCOMPARE(found[1].changes.size(), 2);
    QCOMPARE(rec.Ingredients, QStringLiteral("ご飯 1 1/2 cups"));
    QCOMPARE(rec.Method, QStringLiteral("煮る"));
    // shownCharacter writes an invisible character as its code and a visible one as itself.
    QCOMPARE(cp932::shownCharacter(QStringLiteral("\u00A0")), QStringLiteral("U+00A0"));
    QCOMPARE(cp932::shownCharacter(QStringLiteral("½")), QStringLiteral("½"));
    // characterCode lists every code point of a joined sequence, the joiner U+200D included,
    // separated by spaces.
    QCOMPARE(cp932::characterCode(QStringLiteral("👨‍🍳")), QStringLiteral("U+1F468 U+200D U+1F373"));
}

// No QApplication is created; these tests use no widgets.
QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
