// Printing, read back from the PDF with poppler-utils: the editor's print and preview commands
// through the code the print dialog drives, and zlrtool print as a program with no display.
#include "editor/messages.h"
#include "platform/objectnames.h"
#include "platform/printdialog.h"
#include "print/recipeprinter.h"
#include "startup/startup.h"
#include "store/cp932.h"
#include "store/oledate.h"
#include "store/recipe_file.h"
#include "store/text_fields.h"
#include "tests/editorfixture.h"
#include "zlrtool/zlrtool.h"

#include <QImage>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>

using namespace zelmora;
using namespace testsupport;

namespace
{

QString run(const QString& program, const QStringList& args)
{
    const ProgramResult r = runProgram(program, args);
    if (r.status != 0)
        qWarning("%s failed: %s", qPrintable(program), qPrintable(r.err));
    return r.out;
}

// One string per page, from pdftotext -layout.
QStringList pageTexts(const QString& pdf)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The footer of page n of m: the dish name, then "n / m".
bool hasFooter(const QString& page, const QString& name, int n, int m)
{
    const QString lastLine = page.trimmed().split(QLatin1Char('\n')).last();
    return withoutSpaces(lastLine) == withoutSpaces(name) + QStringLiteral("%1/%2").arg(n).arg(m);
}

// Every word's box lies inside the page less a margin (points): nothing runs off the paper.
void verifyInsideMargins(const QString& pdf, double margin)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression pageRx(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression wordRx(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)<"));
    const QRegularExpressionMatch page = pageRx.match(html);
    QVERIFY(page.hasMatch());
    const double width = page.captured(1).toDouble(), height = page.captured(2).toDouble();
    int words = 0;
    for (const QRegularExpressionMatch& w : wordRx.globalMatch(html)) {
        ++words;
        QVERIFY2(w.captured(1).toDouble() >= margin && w.captured(3).toDouble() <= width - margin &&
                     w.captured(2).toDouble() >= margin && w.captured(4).toDouble() <= height - margin,
                 qPrintable(w.captured(0)));
    }
    QVERIFY(words > 10);
}

// A word of a PDF as pdftotext -bbox places it: its page (from 0), its top left corner and
// the page's size, in points.
struct PlacedWord {
    int page = 0;
    QString text;
    double x = 0, y = 0;
    double pageWidth = 0, pageHeight = 0;
};

QList<PlacedWord> placedWords(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression itemRx(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                                                   "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)<"));
    QList<PlacedWord> words;
    int page = -1;
    double width = 0, height = 0;
    for (const QRegularExpressionMatch& m : itemRx.globalMatch(html)) {
        if (!m.captured(1).isEmpty()) {
            ++page;
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
        } else {
            words.append({page, m.captured(5), m.captured(3).toDouble(), m.captured(4).toDouble(), width, height});
        }
    }
    return words;
}

// The half of the sheet (from 0: page 0 upper, page 0 lower, page 1 upper, ...) where the
// first word holding text lies; -1 when none does.
int halfOf(const QList<PlacedWord>& words, const QString& text)
{
    for (const PlacedWord& w : words)
        if (w.text.contains(text))
            return w.page * 2 + (w.y > w.pageHeight / 2 ? 1 : 0);
    return -1;
}

// How many dashes cross the rendered page at the height of the paper's middle.
int dashesAcrossTheMiddle(const QString& pdf, QTemporaryDir& dir)
{
    const QString prefix = dir.filePath(QStringLiteral("middle"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    int best = 0;
    for (int y = image.height() / 2 - 2; y <= image.height() / 2 + 2; ++y) {
        int dashes = 0;
        bool inDash = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 220;
            dashes += dark && !inDash;
            inDash = dark;
        }
        best = qMax(best, dashes);
    }
    return best;
}

// Each object the cross-reference table lists starts where the table says.
void verifyCrossReferences(const QByteArray& pdf)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    QVERIFY(startxref > 0);
    const qsizetype table = pdf.mid(startxref + 9, 20).trimmed().split('\n').value(0).trimmed().toLongLong();
    QVERIFY(pdf.mid(table).startsWith("xref\n0 "));
    const QList<QByteArray> lines = pdf.mid(table).split('\n');
    const int count = lines.value(1).split(' ').value(1).toInt();
    QVERIFY(count > 10 && lines.size() > count + 2);
    for (int object = 1; object < count; ++object) {
        const QByteArray entry = lines[2 + object].trimmed();
        if (entry.endsWith('n'))
            QVERIFY2(pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(object) + " 0 obj"),
                     entry.constData());
    }
}

// One line of text on a page as pdftotext -bbox-layout places it (points, from the top left),
// with its words' boxes.
struct TextLine {
    QRectF box;
    QStringList words;
    QList<QRectF> wordBoxes;
};

struct LaidOutPage {
    QSizeF size;
    QList<TextLine> lines;
};

QRectF boxOf(const QRegularExpressionMatch& m)
{
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

QList<LaidOutPage> laidOutPages(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    const QRegularExpression pageRx(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QString box = QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\"");
    const QRegularExpression lineRx(QStringLiteral("<line ") + box);
    const QRegularExpression wordRx(QStringLiteral("<word ") + box + QStringLiteral(">([^<]*)<"));
    QList<LaidOutPage> pages;
    for (const QString& row : html.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = pageRx.match(row); m.hasMatch()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (const QRegularExpressionMatch m = lineRx.match(row); m.hasMatch() && !pages.isEmpty()) {
            pages.last().lines.append({boxOf(m), {}, {}});
        } else if (const QRegularExpressionMatch m = wordRx.match(row);
                   m.hasMatch() && !pages.isEmpty() && !pages.last().lines.isEmpty()) {
            pages.last().lines.last().words << m.captured(5);
            pages.last().lines.last().wordBoxes << boxOf(m);
        }
    }
    return pages;
}

constexpr double kPoint = 72 / 25.4; // points per millimetre

// No two words of a page overlap: no text is printed over other text.
void verifyNoOverlap(const QList<LaidOutPage>& pages)
{
    for (const LaidOutPage& page : pages) {
        QList<std::pair<QRectF, QString>> words;
        for (const TextLine& line : page.lines)
            for (qsizetype i = 0; i < line.words.size(); ++i)
                words.append({line.wordBoxes[i].adjusted(0.5, 0.5, -0.5, -0.5), line.words[i]});
        for (qsizetype i = 0; i < words.size(); ++i)
            for (qsizetype j = i + 1; j < words.size(); ++j)
                QVERIFY2(!words[i].first.intersects(words[j].first),
                         qPrintable(words[i].second + QStringLiteral(" / ") + words[j].second));
    }
}

// The rows of a page rendered by pdftoppm that hold a horizontal line at least minWidth points
// long, in points from the top (one row per line).
QList<double> horizontalLines(const QString& pdf, double minWidth)
{
    const QString prefix = pdf + QStringLiteral(".render");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), QStringLiteral("-aa"),
         QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-singlefile"),
         QStringLiteral("-png"), pdf, prefix});
    const QImage image = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    QList<double> rows;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int run = 0, longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = row[x] < 160 ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        if (longest >= minWidth && (rows.isEmpty() || rows.last() < y - 1))
            rows << y;
    }
    return rows;
}

RecipeRecord stamped(RecipeRecord r)
{
    r.CreatedOn = toOleDate(QDateTime(QDate(2026, 12, 1), QTime(18, 30)));
    r.UpdatedOn = toOleDate(QDateTime(QDate(2026, 12, 13), QTime(19, 5)));
    return r;
}

RecipeRecord cookRecipe()
{
    RecipeRecord r;
    r.DishName = QStringLiteral("肉じゃが");
    r.DishKind = 4;
    r.Note1 = QStringLiteral("母の味");
    r.Ingredients = QStringLiteral("牛肉 200g\r\nじゃがいも 3個\r\n\r\n玉ねぎ 1個");
    r.Method = QStringLiteral("野菜を切る。\r\n牛肉を炒める。\r\n二十分煮る。");
    r.Nutrients = QStringLiteral("450 kcal");
    r.Note2 = QStringLiteral("翌日もおいしい");
    return stamped(r);
}

const QString kLongName = QStringLiteral("あいうえおかきくけこさしすせそたちつてと"); // 20 full-width characters

// A 20-character name and a method of about 5000 bytes in numbered lines ("手順001：…").
RecipeRecord longRecipe()
{
    RecipeRecord r;
    r.DishName = kLongName;
    r.DishKind = 17;
    r.Ingredients = QStringLiteral("ほうれん草 1束\r\nしょうゆ 少々");
    QStringList lines;
    qsizetype bytes = 0;
    for (int i = 1;; ++i) {
        const QString line =
            QStringLiteral("手順%1：鍋に湯を沸かし、材料を入れて煮る。").arg(i, 3, 10, QLatin1Char('0'));
        const qsizetype more = cp932::encode(line).size() + 2;
        if (bytes + more > 5000)
            break;
        bytes += more;
        lines << line;
    }
    r.Method = lines.join(QStringLiteral("\r\n"));
    r.Nutrients = QStringLiteral("80 kcal");
    return stamped(r);
}

// The long recipe with steps of about 70 characters, which wrap on every paper, and nothing
// but the method, which has the page's width.
RecipeRecord wrappedRecipe()
{
    RecipeRecord r = longRecipe();
    r.Ingredients.clear();
    r.Nutrients.clear();
    QStringList lines;
    for (int i = 1; i <= 45; ++i)
        lines << QStringLiteral("手順%1：鍋に湯を沸かし、材料を入れて弱火でじっくりと煮込み、味がしみるまで待ってから"
                                "火を止めて器に盛り付ける。")
                     .arg(i, 3, 10, QLatin1Char('0'));
    r.Method = lines.join(QStringLiteral("\r\n"));
    return r;
}

// Answers the print dialog while alive: prints to a PDF file on the given paper, or cancels.
class PrintScript
{
public:
    explicit PrintScript(const QString& pdf, const QPageSize& paper = QPageSize(QPageSize::A4),
                         QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        platform::setPrintDialogHook([=, this](QPrinter& printer, const QList<QWidget*>& tabs) {
            ++shown;
            if (cards)
                tabs.value(0)->findChild<QRadioButton*>(QString::fromLatin1(objname::print::CardLayout))->click();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(paper);
            printer.setPageOrientation(orientation);
            return answer;
        });
    }
    ~PrintScript() { platform::setPrintDialogHook({}); }
    int shown = 0;
    bool answer = true;
    bool cards = false; // chooses the card layout in the dialog's options
};

// The characters of the page's font that share their glyph with another character, in groups
// of code points (角 with the radical ⾓, ・ with ‧, 一 with its compatibility form, ...).
// The basic plane, as that is what Qt's PDF maps glyphs back to; characters that print
// nothing visible (spaces, marks, controls) are left out.
QList<QList<char32_t>> sharedGlyphs()
{
    QFont font(print::fontFamily());
    font.setPixelSize(20);
    const QRawFont raw = QRawFont::fromFont(font);
    QMap<quint32, QList<char32_t>> byGlyph;
    for (char16_t c = 0x21; c < 0xFFFE; ++c) {
        const QChar ch(c);
        if (ch.isSurrogate() || ch.isSpace() || !ch.isPrint() || ch.isMark())
            continue;
        quint32 glyph = 0;
        int count = 1;
        if (raw.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1 && glyph != 0)
            byGlyph[glyph] << c;
    }
    QList<QList<char32_t>> groups;
    for (const QList<char32_t>& group : std::as_const(byGlyph))
        if (group.size() > 1)
            groups << group;
    return groups;
}

} // namespace

class TestPrint : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ignoreFileSizeSignal(); }
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void pageShowsTheRecipeInOrder();
    void pdfTextIsThePrintedText_data();
    void pdfTextIsThePrintedText();
    void longRecipeFlowsOntoPages_data();
    void longRecipeFlowsOntoPages();
    void printNeedsARecipe();
    void editIsStoredFirstAndBlankRecipePrintsAForm();
    void blankFormFillsThePage_data();
    void blankFormFillsThePage();
    void longerColumnTakesTheFullWidth_data();
    void longerColumnTakesTheFullWidth();
    void emptySectionsAreLeftOut_data();
    void emptySectionsAreLeftOut();
    void wrappedStepHangsUnderItsText_data();
    void wrappedStepHangsUnderItsText();
    void failedPrintLeavesFilesAlone_data();
    void failedPrintLeavesFilesAlone();
    void previewShowsThePages();
    void zlrtoolPrintsTheChosenRecipes_data();
    void zlrtoolPrintsTheChosenRecipes();
    void zlrtoolPrintErrors_data();
    void zlrtoolPrintErrors();
    void zlrtoolPrintsCards();
    void cardsAreChosenInThePrintDialog();

private:
    QString pdfPath() const { return dir_->filePath(QStringLiteral("out.pdf")); }
    void printOne(const RecipeRecord& rec, const QPageLayout& layout = print::defaultPageLayout())
    {
        print::PdfOptions options;
        options.layout = layout;
        QVERIFY(print::writePdf(pdfPath(), options, 1, [&](int, RecipeRecord& out) {
            out = rec;
            return true;
        }));
    }
};

void TestPrint::pageShowsTheRecipeInOrder()
{
    open(writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {cookRecipe()}));
    PrintScript script(pdfPath());
    trigger(objname::editor::Print);
    QCOMPARE(script.shown, 1);
    QVERIFY(messages_->shown.isEmpty());

    const QStringList pages = pageTexts(pdfPath());
    QCOMPARE(pages.size(), 1);
    const QString text = pages[0];
    // On A4 材料・分量 and 作り方 stand side by side: their captions share a line, as do their first lines.
    qsizetype at = 0;
    for (const char16_t* expected :
         {u"肉じゃが", u"牛肉料理", u"2026/12/01", u"2026/12/13", u"材料・分量", u"作り方", u"牛肉 200g",
          u"野菜を切る。", u"栄養素", u"450 kcal", u"備考１", u"母の味", u"備考２", u"翌日もおいしい"}) {
        const qsizetype found = text.indexOf(QString::fromUtf16(expected), at);
        QVERIFY2(
            found >= 0,
            qPrintable(QStringLiteral("%1 missing or out of order in:\n%2").arg(QString::fromUtf16(expected), text)));
        at = found;
    }
    // Each line of the recipe on a line of its own, the empty line kept.
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto lineOf = [&](const QString& s) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(s))
                return i;
        return qsizetype(-1);
    };
    const qsizetype beef = lineOf(QStringLiteral("牛肉 200g"));
    QCOMPARE(lineOf(QStringLiteral("じゃがいも 3個")), beef + 1);
    QCOMPARE(lineOf(QStringLiteral("玉ねぎ 1個")), beef + 3);
    QCOMPARE(lineOf(QStringLiteral("牛肉を炒める。")), beef + 1);
    QVERIFY(hasFooter(text, QStringLiteral("肉じゃが"), 1, 1));

    // Every font is embedded, and one of them is a Japanese one.
    const QStringList fonts =
        run(QStringLiteral("pdffonts"), {pdfPath()}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    bool japanese = false;
    for (const QString& line : fonts) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(cols.size() >= 6 && cols[cols.size() - 5] == QLatin1String("yes"), qPrintable(line));
        japanese = japanese || cols[0].contains(QRegularExpression(QStringLiteral("CJKjp|IPA|Takao|VL-?Gothic")));
    }
    QVERIFY2(japanese, qPrintable(fonts.join(QLatin1Char('\n'))));
}

void TestPrint::pdfTextIsThePrintedText_data()
{
    // Each group sorted as the PDF's text prefers its members when a page holds more than one:
    // a character that is its own compatibility form first (角 before ⾓), then the higher code
    // point (・ before ‧). The first members go into a whole recipe; the others each into a
    // recipe of their own, leaving out those whose glyph the page's own texts (captions, dates)
    // print as another character.
    QList<QList<char32_t>> groups = sharedGlyphs();
    QVERIFY2(groups.size() > 100, qPrintable(QString::number(groups.size())));
    auto rank = [](char32_t c) {
        const QString s = QString::fromUcs4(&c, 1);
        return std::pair(s.normalized(QString::NormalizationForm_KC) == s, c);
    };
    for (QList<char32_t>& group : groups)
        std::sort(group.begin(), group.end(), [&](char32_t a, char32_t b) { return rank(a) > rank(b); });
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    for (qsizetype member = 0;; ++member) {
        QString text;
        int inLine = 0;
        for (const QList<char32_t>& group : std::as_const(groups)) {
            if (member >= group.size())
                continue;
            if (inLine++ == 40) {
                text += QStringLiteral("\r\n");
                inLine = 1;
            }
            text += QString::fromUcs4(&group[member], 1);
        }
        if (text.isEmpty())
            break;
        QTest::addRow("character %d of each glyph%s", int(member + 1), member == 0 ? ", in a whole recipe" : "")
            << text << (member == 0);
    }
}

void TestPrint::pdfTextIsThePrintedText()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    RecipeRecord rec = stamped(RecipeRecord());
    rec.DishName = QStringLiteral("Glyphs");
    rec.Ingredients = rec.Method = QStringLiteral("x"); // so that their captions print
    auto print = [&] {
        QVERIFY(print::writePdf(pdfPath(), {}, 1, [&](int, RecipeRecord& out) {
            out = rec;
            return true;
        }));
    };
    auto pdfText = [&] { return withoutSpaces(run(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")})); };
    if (whole) {
        rec = cookRecipe();
    } else {
        print();
        const QString page = pdfText();
        const QList<QList<char32_t>> groups = sharedGlyphs();
        QString kept;
        for (QChar c : text) {
            bool shown = false;
            for (const QList<char32_t>& group : groups)
                if (group.contains(c.unicode()))
                    for (char32_t other : group)
                        shown = shown || page.contains(QString::fromUcs4(&other, 1));
            if (!shown)
                kept += c;
        }
        text = kept;
    }
    rec.Note2 = text;
    print();
    // poppler reads the file as it is: it reports no broken cross-reference table or stream.
    const ProgramResult read = runProgram(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
    QVERIFY2(read.status == 0 && read.err.isEmpty(), qPrintable(read.err));
    verifyCrossReferences(fileBytes(pdfPath()));
    const QString printed = withoutSpaces(read.out);
    QStringList wrong;
    for (const QString& piece : {QStringLiteral("作り方"), QStringLiteral("材料・分量"), withoutSpaces(text)}) {
        if (printed.contains(piece))
            continue;
        // Which characters of the piece the PDF does not give back.
        for (char32_t c : piece.toUcs4())
            if (!printed.contains(QString::fromUcs4(&c, 1)) && wrong.size() < 20)
                wrong << QStringLiteral("U+%1 %2").arg(uint(c), 4, 16, QLatin1Char('0')).arg(QString::fromUcs4(&c, 1));
        if (wrong.isEmpty())
            wrong << QStringLiteral("%1 out of order").arg(piece.left(20));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
}

void TestPrint::longRecipeFlowsOntoPages_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("A4, side by side") << QPageSize::A4 << QPageLayout::Portrait << false;
    QTest::newRow("A5, one above the other") << QPageSize::A5 << QPageLayout::Portrait << false;
    QTest::newRow("A6, the name wraps") << QPageSize::A6 << QPageLayout::Portrait << false;
    QTest::newRow("Letter landscape") << QPageSize::Letter << QPageLayout::Landscape << false;
    QTest::newRow("A4, wrapped steps") << QPageSize::A4 << QPageLayout::Portrait << true;
    QTest::newRow("A5, wrapped steps") << QPageSize::A5 << QPageLayout::Portrait << true;
}

void TestPrint::longRecipeFlowsOntoPages()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(bool, wrapped);
    const RecipeRecord recipe = wrapped ? wrappedRecipe() : longRecipe();
    open(writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {recipe}));
    PrintScript script(pdfPath(), QPageSize(paper), orientation);
    trigger(objname::editor::Print);
    QVERIFY(messages_->shown.isEmpty());

    const QStringList pages = pageTexts(pdfPath());
    QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(hasFooter(pages[i], kLongName, int(i) + 1, int(pages.size())), qPrintable(pages[i]));
    // The whole name on the first page, on one line when the paper is wide enough for it.
    QVERIFY(withoutSpaces(pages[0]).startsWith(kLongName));
    if (paper != QPageSize::A6)
        QVERIFY(pages[0].contains(kLongName));
    // Every line of the method once, in order, none lost or doubled at a page break.
    const QRegularExpression step(QStringLiteral("手順(\\d{3})："));
    int expected = 0;
    for (const QRegularExpressionMatch& m : step.globalMatch(pages.join(QString())))
        QCOMPARE(m.captured(1).toInt(), ++expected);
    QCOMPARE(expected, int(recipe.Method.count(QStringLiteral("\r\n"))) + 1);
    if (wrapped) {
        // The whole text once, wrapped lines too: the pages without their footers are the
        // heading and the method, as they are.
        QString text;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QStringList lines = pages[i].trimmed().split(QLatin1Char('\n'));
            lines.removeLast();
            text += withoutSpaces(lines.join(QString()));
        }
        const qsizetype method = text.indexOf(QStringLiteral("作り方"));
        QVERIFY(method > 0);
        QCOMPARE(text.mid(method + 3), withoutSpaces(recipe.Method));
    }
    // Nothing runs into the margins (15 mm at the sides, 12 mm under the footer).
    verifyInsideMargins(pdfPath(), 12 * 72 / 25.4);
}

void TestPrint::printNeedsARecipe()
{
    PrintScript script(pdfPath());
    trigger(objname::editor::Print); // nothing opened yet
    open(writeRecipes(dir_->filePath(QStringLiteral("empty.zlr")), {}));
    QCOMPARE(page(), QStringLiteral("0/0"));
    trigger(objname::editor::Print);
    trigger(objname::editor::PrintPreview);
    QCOMPARE(messages_->texts(), QStringList({msg::NoFile, msg::NoFile, msg::NoFile}));
    QCOMPARE(messages_->shown[0].style, int(platform::Exclamation));
    QCOMPARE(script.shown, 0);
    QVERIFY(!QFile::exists(pdfPath()));
}

void TestPrint::editIsStoredFirstAndBlankRecipePrintsAForm()
{
    const QString path = writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {cookRecipe(), cookRecipe()});
    open(path);
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("すき焼き"));
    {
        PrintScript script(pdfPath());
        script.answer = false; // cancelled: the edit is stored all the same, as paging stores it
        trigger(objname::editor::Print);
        QVERIFY(!QFile::exists(pdfPath()));
    }
    RecipeFile file;
    QVERIFY(file.openForReading(path));
    RecipeRecord stored;
    QVERIFY(file.readRecord(1, stored));
    QCOMPARE(trimTrailingSpaces(stored.DishName), QStringLiteral("すき焼き"));

    trigger(objname::editor::NewData); // a blank new recipe: printed as a form to fill in by hand, not stored
    QCOMPARE(page(), QStringLiteral("3/2"));
    PrintScript script(pdfPath());
    trigger(objname::editor::Print);
    const QStringList pages = pageTexts(pdfPath());
    QCOMPARE(pages.size(), 1);
    for (const char16_t* caption :
         {u"料理名", u"料理の種類", u"材料・分量", u"作り方", u"栄養素", u"備考１", u"備考２"})
        QVERIFY(pages[0].contains(QString::fromUtf16(caption)));
    QVERIFY(!pages[0].contains(QStringLiteral("肉じゃが")));
    QCOMPARE(headerCount(path), 2);
    QCOMPARE(window_->session().store().RecordCount(), 2);
}

void TestPrint::blankFormFillsThePage_data()
{
    QTest::addColumn<QPageLayout>("layout");
    const QMarginsF margins = print::pageMargins();
    QTest::newRow("A4, side by side") << print::defaultPageLayout();
    QTest::newRow("A5, one above the other")
        << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    QTest::newRow("A4 landscape") << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins,
                                                 QPageLayout::Millimeter);
    QTest::newRow("A5 landscape, half a sheet")
        << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, margins, QPageLayout::Millimeter);
}

void TestPrint::blankFormFillsThePage()
{
    QFETCH(QPageLayout, layout);
    printOne(stamped(RecipeRecord()), layout);
    const QList<LaidOutPage> pages = laidOutPages(pdfPath());
    QCOMPARE(pages.size(), 1);
    const QSizeF size = pages[0].size;
    QHash<QString, QRectF> captions;
    for (const TextLine& line : pages[0].lines)
        for (qsizetype i = 0; i < line.words.size(); ++i)
            captions.insert(line.words[i], line.wordBoxes[i]);
    for (const char16_t* caption :
         {u"料理名", u"料理の種類", u"材料・分量", u"作り方", u"栄養素", u"備考１", u"備考２"})
        QVERIFY2(captions.contains(QString::fromUtf16(caption)), qPrintable(QString::fromUtf16(caption)));
    // The last section sits in the lower part of the page, its lines reaching down to the
    // footer's rule (the longest line of the page, under which only the footer's text lies).
    QVERIFY(captions[QStringLiteral("備考２")].top() > size.height() * 2 / 3);
    const QList<double> lines = horizontalLines(pdfPath(), size.width() * 0.2);
    QVERIFY2(lines.size() > 10, qPrintable(QString::number(lines.size())));
    const double footer = lines.last();
    QVERIFY(footer > size.height() - 12 * kPoint - 9 * kPoint);
    QVERIFY2(footer - lines[lines.size() - 2] < 10 * kPoint, qPrintable(QString::number(lines[lines.size() - 2])));
    // A line to write the name on beside its caption, and one for the kind.
    for (const QString& caption : {QStringLiteral("料理名"), QStringLiteral("料理の種類")}) {
        const QRectF box = captions[caption];
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](double y) { return y >= box.center().y() && y <= box.bottom() + 3 * kPoint; }),
                 qPrintable(caption));
    }
}

void TestPrint::longerColumnTakesTheFullWidth_data()
{
    QTest::addColumn<int>("ingredients");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("step");
    const QString japanese = QStringLiteral("鍋に湯を沸かし、材料を入れて弱火で十分ほど煮る。");
    QTest::newRow("60 steps, 5 ingredients") << 5 << 60 << japanese;
    QTest::newRow("60 steps in Latin letters, 5 ingredients")
        << 5 << 60 << QStringLiteral("boil the water, add the vegetables and simmer gently until soft.");
    QTest::newRow("60 ingredients, 3 steps") << 60 << 3 << japanese;
    QTest::newRow("60 steps alone") << 0 << 60 << japanese;
    QTest::newRow("60 ingredients alone") << 60 << 0 << japanese;
}

void TestPrint::longerColumnTakesTheFullWidth()
{
    QFETCH(int, ingredients);
    QFETCH(int, steps);
    QFETCH(QString, step);
    RecipeRecord rec = cookRecipe();
    QStringList lines;
    for (int i = 1; i <= ingredients; ++i)
        lines << QStringLiteral("材料%1：鶏もも肉を一口大に切ったもの、二百グラムほど").arg(i, 2, 10, QLatin1Char('0'));
    rec.Ingredients = lines.join(QStringLiteral("\r\n"));
    lines.clear();
    for (int i = 1; i <= steps; ++i)
        lines << QStringLiteral("手順%1：").arg(i, 2, 10, QLatin1Char('0')) + step;
    rec.Method = lines.join(QStringLiteral("\r\n"));
    printOne(rec);

    // Every line once, in order, none lost or doubled where the column goes on at the full width.
    const QString text = pageTexts(pdfPath()).join(QString());
    for (const auto& [label, count] :
         {std::pair(QStringLiteral("材料"), ingredients), std::pair(QStringLiteral("手順"), steps)}) {
        int expected = 0;
        for (const QRegularExpressionMatch& m :
             QRegularExpression(label + QStringLiteral("(\\d\\d)：")).globalMatch(text))
            QCOMPARE(m.captured(1).toInt(), ++expected);
        QCOMPARE(expected, count);
    }
    const QList<LaidOutPage> pages = laidOutPages(pdfPath());
    QVERIFY(pages.size() > 1);
    verifyNoOverlap(pages);
    // The second page is the longer field's alone, at the full width: every line starts at the
    // left margin and the lines reach past the middle of the page.
    const double margin = print::pageMargins().left() * kPoint;
    const double footer = pages[1].size.height() - (print::pageMargins().bottom() + 9) * kPoint;
    double widest = 0;
    for (const TextLine& line : pages[1].lines) {
        if (line.box.top() > footer)
            continue;
        QVERIFY2(qAbs(line.box.left() - margin) < 1, qPrintable(line.words.join(QLatin1Char(' '))));
        widest = qMax(widest, line.box.right());
    }
    QVERIFY2(widest > pages[1].size.width() / 2, qPrintable(QString::number(widest)));
}

void TestPrint::emptySectionsAreLeftOut_data()
{
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("present");
    const QString note1 = QStringLiteral("備考１"), note2 = QStringLiteral("備考２"),
                  kindLine = QStringLiteral("料理の種類");
    QTest::newRow("no notes, kind (なし)")
        << QStringList{QStringLiteral("Note1"), QStringLiteral("Note2")} << 0 << QStringList{note1, note2, kindLine}
        << QStringList{QStringLiteral("材料・分量"), QStringLiteral("作り方"), QStringLiteral("栄養素"),
                       QStringLiteral("作成日")};
    QTest::newRow("no ingredients or nutrients, no kind")
        << QStringList{QStringLiteral("Ingredients"), QStringLiteral("Nutrients")} << -1
        << QStringList{QStringLiteral("材料・分量"), QStringLiteral("栄養素"), kindLine}
        << QStringList{QStringLiteral("作り方"), note1, note2, QStringLiteral("最終更新日")};
    QTest::newRow("no method") << QStringList{QStringLiteral("Method")} << 4 << QStringList{QStringLiteral("作り方")}
                               << QStringList{QStringLiteral("料理の種類：牛肉料理"), QStringLiteral("材料・分量")};
}

void TestPrint::emptySectionsAreLeftOut()
{
    QFETCH(QStringList, emptied);
    QFETCH(int, kind);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, present);
    RecipeRecord rec = cookRecipe();
    rec.DishKind = qint16(kind);
    for (const TextField& field : TEXT_FIELDS)
        if (emptied.contains(QLatin1String(field.key)))
            rec.*field.member = QStringLiteral(" \r\n "); // spaces and a line break print nothing
    printOne(rec);
    const QString text = withoutSpaces(pageTexts(pdfPath()).join(QString()));
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s));
    for (const QString& s : present)
        QVERIFY2(text.contains(s), qPrintable(s));
}

void TestPrint::wrappedStepHangsUnderItsText_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("hanging");
    QTest::newRow("1.") << QStringLiteral("1. ") << true;
    QTest::newRow("(12)") << QStringLiteral("(12) ") << true;
    QTest::newRow("full-width １２．") << QStringLiteral("１２． ") << true;
    QTest::newRow("③") << QStringLiteral("③ ") << true;
    QTest::newRow("・") << QStringLiteral("・ ") << true;
    QTest::newRow("an amount, 1.5") << QStringLiteral("1.5 ") << false;
}

void TestPrint::wrappedStepHangsUnderItsText()
{
    QFETCH(QString, marker);
    QFETCH(bool, hanging);
    RecipeRecord rec = cookRecipe();
    rec.Ingredients.clear(); // the method alone, at the full width
    rec.Method = marker + QStringLiteral("鍋に湯を沸かし、材料を入れて弱火で十分ほど煮る。").repeated(5) +
                 QStringLiteral("\r\n次の手順");
    printOne(rec);
    const QList<LaidOutPage> pages = laidOutPages(pdfPath());
    QVERIFY(!pages.isEmpty());
    const QList<TextLine>& lines = pages[0].lines;
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [&](const TextLine& l) { return l.words.value(0) == marker.trimmed(); });
    QVERIFY(first != lines.end() && first + 1 != lines.end());
    QVERIFY(first->words.size() > 1);
    const TextLine& second = *(first + 1);
    QVERIFY(second.box.top() > first->box.bottom() - 1);
    const double expected = hanging ? first->wordBoxes[1].left() : first->box.left();
    QVERIFY2(qAbs(second.box.left() - expected) < 1,
             qPrintable(QStringLiteral("%1 against %2").arg(second.box.left()).arg(expected)));
}

void TestPrint::failedPrintLeavesFilesAlone_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("into a missing folder") << QStringLiteral("missing/out.pdf") << msg::PrintFailed;
    QTest::newRow("onto a folder") << QStringLiteral("folder") << msg::PrintFailed;
    QTest::newRow("over the open recipe file") << QStringLiteral("r.zlr") << msg::PrintOverRecipes;
}

void TestPrint::failedPrintLeavesFilesAlone()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QString path = writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {cookRecipe()});
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    const QByteArray before = fileBytes(path);
    open(path);
    PrintScript script(dir_->filePath(target));
    trigger(objname::editor::Print);
    QCOMPARE(messages_->texts(), QStringList{message});
    QCOMPARE(fileBytes(path), before);
    QVERIFY(QFileInfo(dir_->filePath(QStringLiteral("folder"))).isDir());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.zlr")});
}

void TestPrint::previewShowsThePages()
{
    open(writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {longRecipe()}));
    {
        PrintScript script(pdfPath()); // A4, the paper of a printer that says nothing else
        trigger(objname::editor::Print);
    }
    const qsizetype printed = pageTexts(pdfPath()).size();
    int previewed = -1;
    QString title;
    platform::setPrintPreviewHook([&](QPrintPreviewDialog& preview) {
        preview.show();
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        QTRY_VERIFY(pages->pageCount() > 0);
        previewed = pages->pageCount();
        title = preview.windowTitle();
    });
    trigger(objname::editor::PrintPreview);
    platform::setPrintPreviewHook({});
    QCOMPARE(title, QStringLiteral("印刷プレビュー"));
    QCOMPARE(previewed, int(printed));
    QVERIFY(messages_->shown.isEmpty());
}

void TestPrint::zlrtoolPrintsTheChosenRecipes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all by default") << QStringList() << QList<int>{1, 2, 3, 4};
    QTest::newRow("all by name") << QStringList{QStringLiteral("--recipes"), QStringLiteral("all")}
                                 << QList<int>{1, 2, 3, 4};
    QTest::newRow("one and a range") << QStringList{QStringLiteral("--recipes"), QStringLiteral("2,3-4")}
                                     << QList<int>{2, 3, 4};
    QTest::newRow("out of order, twice") << QStringList{QStringLiteral("--recipes=4,1-2,2")} << QList<int>{1, 2, 4};
}

void TestPrint::zlrtoolPrintsTheChosenRecipes()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, printed);
    const QString path = writeRecipeFile(dir_->filePath(QStringLiteral("r.zlr")), 4);
    // The program itself, with no display to reach nor a runtime folder named, as from cron or
    // a login without a desktop: it says what it printed and nothing else.
    QProcessEnvironment env = environmentWithoutDisplay();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const ProgramResult tool = runProgram(
        QStringLiteral(ZELMORA_ZLRTOOL),
        QStringList{QStringLiteral("print"), path} + options + QStringList{QStringLiteral("--pdf"), pdfPath()}, env);
    QVERIFY2(tool.status == 0, qPrintable(tool.err));
    QCOMPARE(tool.err, QString());

    // Each recipe on a page of its own (these are short), in file order.
    const QStringList pages = pageTexts(pdfPath());
    QCOMPARE(pages.size(), printed.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const RecipeRecord r = sampleRecipe(printed[i]);
        QVERIFY2(pages[i].trimmed().startsWith(r.DishName), qPrintable(pages[i]));
        QVERIFY(pages[i].contains(QStringLiteral("%1 kcal").arg(100 + printed[i])));
        QVERIFY(hasFooter(pages[i], r.DishName, 1, 1));
    }
    const QString all = pages.join(QString());
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(all.contains(sampleRecipe(n).DishName), printed.contains(n));
}

void TestPrint::zlrtoolPrintErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    const QString F = QStringLiteral("FILE"), O = QStringLiteral("OUT");
    const QString pdf = QStringLiteral("--pdf"), recipes = QStringLiteral("--recipes");
    QTest::newRow("no --pdf") << QStringList{F} << 2;
    QTest::newRow("recipe 0") << QStringList{F, recipes, QStringLiteral("0"), pdf, O} << 2;
    QTest::newRow("past the last") << QStringList{F, recipes, QStringLiteral("2-4"), pdf, O} << 2;
    QTest::newRow("backwards range") << QStringList{F, recipes, QStringLiteral("3-2"), pdf, O} << 2;
    QTest::newRow("not a number") << QStringList{F, recipes, QStringLiteral("1,x"), pdf, O} << 2;
    QTest::newRow("empty item") << QStringList{F, recipes, QStringLiteral("1,"), pdf, O} << 2;
    QTest::newRow("empty list") << QStringList{F, recipes, QString(), pdf, O} << 2;
    QTest::newRow("blank list") << QStringList{F, QStringLiteral("--recipes= "), pdf, O} << 2;
    QTest::newRow("unknown layout") << QStringList{F, QStringLiteral("--layout"), QStringLiteral("booklet"), pdf, O}
                                    << 2;
    QTest::newRow("over the recipe file") << QStringList{F, pdf, F} << 2;
    QTest::newRow("missing recipe file") << QStringList{QStringLiteral("missing.zlr"), pdf, O} << 3;
    QTest::newRow("into a missing folder") << QStringList{F, pdf, QStringLiteral("missing/out.pdf")} << 3;
    QTest::newRow("file without recipes") << QStringList{QStringLiteral("EMPTY"), pdf, O} << 2;
}

void TestPrint::zlrtoolPrintErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const QString path = writeRecipeFile(dir_->filePath(QStringLiteral("r.zlr")), 3);
    const QString empty = writeRecipeFile(dir_->filePath(QStringLiteral("empty.zlr")), 0);
    QFile old(pdfPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older PDF");
    old.close();
    const QByteArray recipesBefore = fileBytes(path);
    for (QString& a : args) {
        if (a == QLatin1String("FILE"))
            a = path;
        else if (a == QLatin1String("EMPTY"))
            a = empty;
        else if (a == QLatin1String("OUT"))
            a = pdfPath();
        else if (!a.startsWith(QLatin1Char('-')) && a.contains(QLatin1Char('.')))
            a = dir_->filePath(a);
    }
    const ProgramResult r = runZlrtool(QStringList{QStringLiteral("print")} + args);
    QCOMPARE(r.status, status);
    QVERIFY(r.err.startsWith(QStringLiteral("zlrtool: ")));
    QCOMPARE(fileBytes(pdfPath()), QByteArray("an older PDF"));
    QCOMPARE(fileBytes(path), recipesBefore);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

void TestPrint::zlrtoolPrintsCards()
{
    RecipeRecord last = cookRecipe();
    last.DishName = QStringLiteral("すき焼き");
    const QString path = writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {cookRecipe(), longRecipe(), last});
    const ProgramResult tool = runZlrtool({QStringLiteral("print"), path, QStringLiteral("--layout"),
                                           QStringLiteral("card"), QStringLiteral("--pdf"), pdfPath()});
    QVERIFY2(tool.status == 0, qPrintable(tool.err));

    // The long recipe goes on over halves of its own, each with its footer; every line once.
    const QStringList pages = pageTexts(pdfPath());
    const QString all = withoutSpaces(pages.join(QString()));
    const QRegularExpression footerRx(withoutSpaces(kLongName) + QStringLiteral("(\\d+)/(\\d+)"));
    const QRegularExpressionMatch firstFooter = footerRx.match(all);
    QVERIFY(firstFooter.hasMatch());
    const int halves = firstFooter.captured(2).toInt();
    QVERIFY2(halves >= 2, qPrintable(all));
    QCOMPARE(all.count(footerRx), halves);
    for (const QString& line : longRecipe().Method.split(QStringLiteral("\r\n")))
        QCOMPARE(all.count(withoutSpaces(line)), 1);

    // Each recipe starts on the next free half: the short one on the upper half of the first
    // sheet, the long one below it, the last one on the half after the long one's.
    const int used = 1 + halves + 1;
    QCOMPARE(pages.size(), (used + 1) / 2);
    const QList<PlacedWord> words = placedWords(pdfPath());
    QCOMPARE(halfOf(words, QStringLiteral("肉じゃが")), 0);
    QCOMPARE(halfOf(words, kLongName), 1);
    QCOMPARE(halfOf(words, QStringLiteral("すき焼き")), 1 + halves);
    // Each half keeps inside its own half of the paper, with room for the cut.
    for (const PlacedWord& w : words) {
        const double middle = w.pageHeight / 2;
        QVERIFY2(qAbs(w.y - middle) > 10 * 72 / 25.4 - 12, qPrintable(w.text));
    }
    QTemporaryDir render;
    QVERIFY(dashesAcrossTheMiddle(pdfPath(), render) >= 30);

    // Pages have no cut line.
    const ProgramResult plain =
        runZlrtool({QStringLiteral("print"), path, QStringLiteral("--recipes=1"), QStringLiteral("--pdf"), pdfPath()});
    QVERIFY2(plain.status == 0, qPrintable(plain.err));
    QCOMPARE(dashesAcrossTheMiddle(pdfPath(), render), 0);
}

void TestPrint::cardsAreChosenInThePrintDialog()
{
    open(writeRecipes(dir_->filePath(QStringLiteral("r.zlr")), {cookRecipe()}));
    {
        PrintScript script(pdfPath());
        script.cards = true;
        trigger(objname::editor::Print);
        QCOMPARE(script.shown, 1);
    }
    // One recipe, on the upper half of the sheet, its footer above the cut line.
    const QList<PlacedWord> words = placedWords(pdfPath());
    QCOMPARE(pageTexts(pdfPath()).size(), 1);
    QCOMPARE(halfOf(words, QStringLiteral("肉じゃが")), 0);
    QCOMPARE(halfOf(words, QStringLiteral("翌日もおいしい")), 0);
    QCOMPARE(words.last().text, QStringLiteral("1"));
    QVERIFY(words.last().y < words.last().pageHeight / 2);
    QTemporaryDir render;
    QVERIFY(dashesAcrossTheMiddle(pdfPath(), render) >= 30);

    // The dialog opens with the layout chosen last.
    bool remembered = false;
    platform::setPrintDialogHook([&](QPrinter&, const QList<QWidget*>& tabs) {
        remembered = tabs.size() == 1 && tabs[0]->windowTitle() == QStringLiteral("レシピの配置") &&
                     tabs[0]->findChild<QRadioButton*>(QString::fromLatin1(objname::print::CardLayout))->isChecked();
        return false;
    });
    trigger(objname::editor::Print);
    platform::setPrintDialogHook({});
    QVERIFY(remembered);
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
