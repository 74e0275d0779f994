#include "print/recipeprinter.h"

#include "print/pdftext.h"

#include "store/dish_kinds.h"
#include "store/oledate.h"
#include "store/text_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <vector>

// Qt Gui's own measure of a document length unit (the screen's logical DPI, or 96): the text
// layout scales lengths in formats from it to the paint device.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace zelmora::print
{
namespace
{

// Point sizes of the page's texts.
constexpr double kNameSize = 18;
constexpr double kMinNameSize = 12;
constexpr double kInfoSize = 9.5;
constexpr double kCaptionSize = 11.5;
constexpr double kBodySize = 10.5;
constexpr double kFooterSize = 8;
// The footer's share of the printable area, and the paper width from which the ingredients and
// the method stand side by side (A4 and Letter portrait are wide enough; A5 is not).
constexpr double kFooterMm = 9;
constexpr double kSideBySideMm = 150;
// As cards, the space between a half's text and the cut line.
constexpr double kCutGapMm = 10;

const QColor kInk(0, 0, 0);
const QColor kGrey(0x55, 0x55, 0x55);

// The page's font. Text is not shaped: Japanese and Latin need no shaping, and the glyphs
// shaping would pick for a line of Latin alone (its digits) are left out of a PDF's text,
// so "450 kcal" could not be found or copied there.
QFont pageFont(double points, bool bold = false)
{
    QFont font(fontFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString dateText(double oleDate)
{
    QDate date;
    QTime time;
    splitOleDate(oleDate, &date, &time);
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

// The text documents of one recipe for a body of the given size, in the device's pixels: the
// whole page in one document when stacked; side by side, the heading, each column and what
// follows the columns in documents of their own, placed across the same run of pages (a table
// would lay each column out twice, once to measure it).
class PageDocument
{
public:
    // One document and where its left edge is on the page.
    struct Part {
        std::unique_ptr<QTextDocument> doc;
        double x = 0;
    };

    // body is in the device's pixels; lengths in formats are in the layout's own unit.
    PageDocument(QPaintDevice* device, const QSizeF& body)
        : device_(device), body_(body), unitsPerMm_(qt_defaultDpiY() / 25.4),
          unitsPerPixel_(double(qt_defaultDpiY()) / device->logicalDpiY())
    {
        sideBySide_ = body.width() >= kSideBySideMm * device->logicalDpiX() / 25.4;
    }

    void build(const RecipeRecord& rec)
    {
        QTextCursor c = begin(0, body_.width());
        QTextBlockFormat nameBlock;
        nameBlock.setBottomMargin(mm(1.5));
        c.setBlockFormat(nameBlock);
        c.insertText(rec.DishName, charFormat(nameSize(rec.DishName), true, kInk));

        QTextBlockFormat infoBlock;
        const QTextCharFormat info = charFormat(kInfoSize, false, kGrey);
        c.insertBlock(infoBlock, info);
        c.insertText(QStringLiteral("料理の種類：") + dishKindName(rec.DishKind), info);
        infoBlock.setBottomMargin(mm(4));
        c.insertBlock(infoBlock, info);
        c.insertText(
            QStringLiteral("作成日：%1　　最終更新日：%2").arg(dateText(rec.CreatedOn), dateText(rec.UpdatedOn)), info);

        if (sideBySide_) {
            const double top = end(c);
            // 35 % and 65 % of the width, 6 mm apart.
            const double split = body_.width() * 0.35;
            const double gap = mm(4) / unitsPerPixel_;
            c = begin(0, split - gap, top);
            section(c, textField(&RecipeRecord::Ingredients), rec, true, true);
            const double left = end(c);
            c = begin(split + mm(2) / unitsPerPixel_, body_.width() - split - mm(2) / unitsPerPixel_, top);
            section(c, textField(&RecipeRecord::Method), rec, true, true);
            const double right = end(c);
            c = begin(0, body_.width(), qMax(left, right) + mm(5) / unitsPerPixel_);
            section(c, textField(&RecipeRecord::Nutrients), rec, true, true);
        } else {
            section(c, textField(&RecipeRecord::Ingredients), rec, false);
            section(c, textField(&RecipeRecord::Method), rec, false);
            section(c, textField(&RecipeRecord::Nutrients), rec, false);
        }
        section(c, textField(&RecipeRecord::Note1), rec, false);
        section(c, textField(&RecipeRecord::Note2), rec, false);
        end(c);
    }

    const std::vector<Part>& parts() const { return parts_; }

    int pageCount() const
    {
        int pages = 1;
        for (const Part& part : parts_)
            pages = qMax(pages, part.doc->pageCount());
        return pages;
    }

private:
    // A new document width pixels wide at x whose text starts top pixels down the first page,
    // and a cursor in it inside one edit: the document is laid out once, when end() closes it.
    QTextCursor begin(double x, double width, double top = 0)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(device_);
        doc->setDocumentMargin(0);
        doc->setDefaultFont(pageFont(kBodySize));
        QTextOption option = doc->defaultTextOption();
        // Japanese has no spaces between words, and a long number or address must not run
        // past the margin either.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
        doc->setPageSize(QSizeF(width, body_.height()));
        QTextCursor c(doc.get());
        c.beginEditBlock();
        if (top > 0) {
            // An empty line of no height whose bottom margin is the space above: a document's
            // first block gets no top margin.
            QTextBlockFormat spacer;
            spacer.setLineHeight(0, QTextBlockFormat::FixedHeight);
            spacer.setBottomMargin(top * unitsPerPixel_);
            c.setBlockFormat(spacer);
            c.insertBlock(QTextBlockFormat());
        }
        parts_.push_back({std::move(doc), x});
        return c;
    }

    // Lays out the document of c; returns how far down the page run its text reaches.
    double end(QTextCursor& c)
    {
        c.endEditBlock();
        QTextDocument* doc = c.document();
        doc->pageCount(); // finishes the layout
        return doc->documentLayout()->frameBoundingRect(doc->rootFrame()).height();
    }

    // The heading's size: smaller on narrow paper so that the name keeps to one line (a
    // name that still does not fit wraps).
    double nameSize(const QString& name) const
    {
        const QFontMetricsF metrics(pageFont(kNameSize, true), device_);
        // Measuring a line shapes it: a name too short to reach the margin even in the widest
        // glyphs of the font is not measured.
        if (name.size() * metrics.maxWidth() <= body_.width())
            return kNameSize;
        const double width = metrics.horizontalAdvance(name);
        if (width <= body_.width())
            return kNameSize;
        return qMax(kMinNameSize, kNameSize * body_.width() / width * 0.98);
    }

    double mm(double millimetres) const { return millimetres * unitsPerMm_; }

    QTextCharFormat charFormat(double points, bool bold, const QColor& colour) const
    {
        QTextCharFormat f;
        f.setFontPointSize(points);
        f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        // Black is the palette's text colour: only other colours are set, so that runs of
        // text need no colour of their own.
        if (colour != kInk)
            f.setForeground(colour);
        return f;
    }

    // A field's caption with a rule under it, then its text, one block per line so every line
    // break of the recipe stays. here continues the cursor's empty block (the start of a
    // document); atTop leaves out the space above (the top of a column).
    void section(QTextCursor& c, const TextField& field, const RecipeRecord& rec, bool here, bool atTop = false)
    {
        QTextBlockFormat head;
        head.setTopMargin(atTop ? 0 : mm(5));
        head.setBottomMargin(mm(1.5));
        head.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 100));
        const QTextCharFormat headChar = charFormat(kCaptionSize, true, kInk);
        if (here) {
            c.setBlockFormat(head);
            c.setBlockCharFormat(headChar);
        } else {
            c.insertBlock(head, headChar);
        }
        c.insertText(field.captionText(), headChar);

        QTextBlockFormat body;
        body.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
        const QTextCharFormat bodyChar = charFormat(kBodySize, false, kInk);
        c.insertBlock(body, bodyChar);
        c.insertText(rec.*field.member, bodyChar);
    }

    QPaintDevice* device_;
    QSizeF body_;
    double unitsPerMm_;
    double unitsPerPixel_;
    std::vector<Part> parts_;
    bool sideBySide_ = false;
};

} // namespace

QMarginsF pageMargins()
{
    return {15, 15, 15, 12};
}

QPageLayout defaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, pageMargins(), QPageLayout::Millimeter);
}

QString fontFamily()
{
    static const QString family = [] {
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        for (const char* preferred : {"Noto Sans CJK JP", "IPAexGothic", "IPAGothic", "IPAPGothic", "TakaoGothic",
                                      "Noto Serif CJK JP", "IPAexMincho", "IPAMincho", "VL Gothic"}) {
            if (japanese.contains(QLatin1String(preferred), Qt::CaseInsensitive))
                return QString::fromLatin1(preferred);
        }
        return japanese.isEmpty() ? QString() : japanese.first();
    }();
    return family;
}

RecipePrinter::RecipePrinter(QPagedPaintDevice* device, PageRange range, PrintLayout layout)
    : device_(device), footerFont_(pageFont(kFooterSize)), footerMetrics_(footerFont_, device), range_(range),
      layout_(layout)
{
    painter_.begin(device);
}

void RecipePrinter::print(const RecipeRecord& rec)
{
    if (!painter_.isActive())
        return;
    const double mm = device_->logicalDpiY() / 25.4;
    const QRectF area = areaRect(0);
    const QSizeF body(area.width(), area.height() - kFooterMm * mm);
    RecipeRecord shown = rec;
    for (QString* text :
         {&shown.DishName, &shown.Note1, &shown.Ingredients, &shown.Method, &shown.Nutrients, &shown.Note2})
        *text = shownText(*text);
    PageDocument page(device_, body);
    page.build(shown);
    const int pages = page.pageCount();
    for (const PageDocument::Part& part : page.parts())
        addPrinted(part.doc->toPlainText());

    QAbstractTextDocumentLayout::PaintContext context;
    // The page is always black on white, whatever colours the desktop uses.
    context.palette.setColor(QPalette::Text, kInk);
    context.palette.setColor(QPalette::Dark, kGrey);
    QString name = shown.DishName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (int n = 1; n <= pages; ++n) {
        if ((range_.first > 0 && n < range_.first) || (range_.last > 0 && n > range_.last))
            continue;
        if (!startArea(areasUsed_)) {
            painter_.end();
            return;
        }
        painter_.save();
        painter_.translate(areaRect(areasUsed_++).topLeft());
        const double top = (n - 1) * body.height();
        for (const PageDocument::Part& part : page.parts()) {
            painter_.save();
            painter_.setClipRect(QRectF(QPointF(0, 0), body));
            painter_.translate(part.x, -top);
            // A line that starts right at the page's bottom edge belongs to the next page, and
            // one that ends right at its top edge to the previous one: neither is drawn here, not
            // even clipped away, so a PDF's text holds every line once.
            context.clip = QRectF(0, top + 1, part.doc->pageSize().width(), body.height() - 2);
            part.doc->documentLayout()->draw(&painter_, context);
            painter_.restore();
        }
        paintFooter(name, n, pages, QRectF(0, body.height(), area.width(), area.height() - body.height()));
        painter_.restore();
    }
}

QRectF RecipePrinter::areaRect(int area) const
{
    const QRectF page(0, 0, device_->width(), device_->height());
    if (layout_ == PrintLayout::Pages)
        return page;
    // The cut line halves the paper, not the printable area, so that each half is A5 on A4:
    // across a portrait sheet, down a landscape one. The device's coordinates start at the
    // page's margins; both halves are of one size, the smaller that fits.
    const QPageLayout paper = device_->pageLayout();
    const QSizeF full = paper.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = paper.margins(QPageLayout::Millimeter);
    const double mm = device_->logicalDpiY() / 25.4;
    const double gap = kCutGapMm * mm;
    if (full.height() >= full.width()) {
        const double middle = (full.height() / 2 - margins.top()) * mm;
        const double height = qMin(middle - gap, page.height() - middle - gap);
        return QRectF(0, area % 2 == 0 ? middle - gap - height : middle + gap, page.width(), height);
    }
    const double middle = (full.width() / 2 - margins.left()) * mm;
    const double width = qMin(middle - gap, page.width() - middle - gap);
    return QRectF(area % 2 == 0 ? middle - gap - width : middle + gap, 0, width, page.height());
}

bool RecipePrinter::startArea(int area)
{
    const int perSheet = layout_ == PrintLayout::Cards ? 2 : 1;
    if (area % perSheet != 0)
        return true;
    if (area > 0 && !device_->newPage())
        return false;
    ++pagesPrinted_;
    if (layout_ == PrintLayout::Cards)
        paintCutLine();
    return true;
}

void RecipePrinter::paintCutLine()
{
    const double mm = device_->logicalDpiY() / 25.4;
    const QRectF first = areaRect(0);
    const QRectF second = areaRect(1);
    painter_.save();
    QPen pen(kGrey, 0.2 * mm);
    pen.setDashPattern({15, 10}); // 3 mm dashes, 2 mm apart (in pen widths)
    painter_.setPen(pen);
    if (second.top() > first.top()) {
        const double y = (first.bottom() + second.top()) / 2;
        painter_.drawLine(QPointF(0, y), QPointF(device_->width(), y));
    } else {
        const double x = (first.right() + second.left()) / 2;
        painter_.drawLine(QPointF(x, 0), QPointF(x, device_->height()));
    }
    painter_.restore();
}

void RecipePrinter::paintFooter(const QString& name, int page, int pages, const QRectF& area)
{
    const double mm = device_->logicalDpiY() / 25.4;
    painter_.save();
    painter_.setFont(footerFont_);
    painter_.setPen(QPen(kGrey, 0.2 * mm));
    const double ruleY = area.top() + 3 * mm;
    painter_.drawLine(QPointF(area.left(), ruleY), QPointF(area.right(), ruleY));
    const QRectF text = area.adjusted(0, 4 * mm, 0, 0);
    const QString number = QStringLiteral("%1 / %2").arg(page).arg(pages);
    const double room = text.width() - footerMetrics_.horizontalAdvance(number) - 5 * mm;
    const QString shownName = footerMetrics_.elidedText(name, Qt::ElideRight, room);
    addPrinted(shownName + number);
    painter_.drawText(text, Qt::AlignLeft | Qt::AlignTop, shownName);
    painter_.drawText(text, Qt::AlignRight | Qt::AlignTop, number);
    painter_.restore();
}

void RecipePrinter::addPrinted(const QString& text)
{
    for (char32_t c : text.toUcs4())
        printed_.insert(c);
}

QList<QRawFont> RecipePrinter::faces() const
{
    return {QRawFont::fromFont(pageFont(kBodySize)), QRawFont::fromFont(pageFont(kBodySize, true))};
}

bool RecipePrinter::finish()
{
    // A page that could not be started ended the painting early: that is a failure too.
    const bool wasActive = painter_.isActive();
    return painter_.end() && wasActive;
}

bool writePdf(const QString& path, const PdfOptions& options, int count,
              const std::function<bool(int, RecipeRecord&)>& recipe, Error* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, {Error::Code::OpenFailed, 0, path, file.errorString()});
    bool stopped = false;
    bool painted = false;
    // Qt's PDF is made in memory: its text layer is mended before the file gets it.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QSet<char32_t> printed;
    QList<QRawFont> faces;
    {
        QPdfWriter writer(&pdf);
        writer.setPageLayout(options.layout);
        writer.setTitle(options.title);
        writer.setCreator(QStringLiteral("Zelmora"));
        RecipePrinter printer(&writer, options.range, options.printLayout);
        RecipeRecord rec;
        for (int i = 0; i < count && printer.isActive(); ++i) {
            if (!recipe(i, rec)) {
                stopped = true;
                break;
            }
            printer.print(rec);
        }
        painted = printer.finish();
        printed = printer.printedCharacters();
        faces = printer.faces();
    }
    if (!stopped && painted) {
        const QByteArray bytes = withPrintedText(pdf.data(), printed, faces);
        file.write(bytes);
    }
    if (stopped || !painted || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        if (stopped)
            return fail(error, {});
        return fail(error, {Error::Code::WriteFailed, 0, path,
                            !painted ? QStringLiteral("the PDF could not be made") : file.errorString()});
    }
    if (!file.commit())
        return fail(error, {Error::Code::WriteFailed, 0, path, file.errorString()});
    return true;
}

} // namespace zelmora::print
