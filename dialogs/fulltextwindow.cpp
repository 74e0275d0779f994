#include "dialogs/fulltextwindow.h"

#include "assets/icons.h"
#include "platform/accessibility.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/taborder.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"
#include "reading/spellings.h"
#include "store/fulltext.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPoint>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <chrono>
#include <functional>
#include <sys/resource.h>

namespace
{

enum Role { NumberRole = Qt::UserRole, MarksRole };

} // namespace

// The hits as list lines: "number:name", the field's caption and the text around the match.
// The search gives number, name and field; the text around the match is read when a line is
// first asked for (a line in view), so a query with thousands of hits is shown as quickly as
// it is found.
class HitModel : public QAbstractListModel
{
public:
    using Detail = std::function<bool(int number, zelmora::SearchHit* hit)>;
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(lines_.size()))
            return {};
        Line& l = lines_[size_t(index.row())];
        if (role == NumberRole)
            return l.number;
        if (role != Qt::DisplayRole && role != MarksRole)
            return {};
        if (!l.complete) {
            l.complete = true;
            zelmora::SearchHit hit;
            if (detail_ && detail_(l.number, &hit) && hit.field == l.field) {
                for (const zelmora::SearchHit::Mark& m : hit.marks)
                    l.marks.append(QPoint(int(l.text.size() + m.start), int(m.length)));
                l.text += hit.snippet;
            }
        }
        if (role == MarksRole)
            return QVariant::fromValue(l.marks);
        return l.text;
    }

    // Hits of the search that detail reads the text around the match for.
    void append(const std::vector<zelmora::SearchHit>& hits)
    {
        if (hits.empty())
            return;
        beginInsertRows({}, int(lines_.size()), int(lines_.size() + hits.size()) - 1);
        for (const zelmora::SearchHit& h : hits) {
            const QString head = QString::number(h.number) + QLatin1Char(':') + h.dishName + QStringLiteral("　") +
                                 zelmora::searchFieldCaption(h.field) + QStringLiteral(": ");
            lines_.push_back({head, h.number, h.field, {}, false});
        }
        endInsertRows();
    }

    void clear(Detail detail)
    {
        beginResetModel();
        lines_.clear();
        detail_ = std::move(detail);
        endResetModel();
    }

private:
    struct Line {
        QString text;
        int number;
        zelmora::SearchField field;
        QList<QPoint> marks; // every word's matches: (start, length) in text
        bool complete;
    };
    mutable std::vector<Line> lines_;
    Detail detail_;
};

namespace
{

// Draws a line with every word's matches marked.
class HitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
        const QList<QPoint> marks = index.data(MarksRole).value<QList<QPoint>>();
        const QFontMetrics fm(opt.font);
        auto markRect = [&](const QPoint& m) {
            const int x = r.left() + fm.horizontalAdvance(text.left(m.x()));
            return QRect(x, r.top(), fm.horizontalAdvance(text.mid(m.x(), m.y())), r.height());
        };
        painter->save();
        painter->setClipRect(r);
        for (const QPoint& m : marks)
            painter->fillRect(markRect(m).adjusted(0, 1, 0, -1), QColor(255, 221, 87));
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if (selected) // the marked words stay readable on the selection colour
            painter->setPen(opt.palette.color(QPalette::Text));
        for (const QPoint& m : marks)
            painter->drawText(markRect(m), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              text.mid(m.x(), m.y()));
        painter->restore();
    }
};

// Hits reach the window in batches: at most this many, or what came in this long.
constexpr size_t kBatchHits = 500;
constexpr auto kBatchTime = std::chrono::milliseconds(40);
// The search threads' scheduling priority (Linux sets it per thread). The window's own
// thread wins the processor from them whenever it has input to handle; against other
// programs the editor keeps its share, as Linux weighs each session as a whole.
constexpr int kSearchNice = 10;
// What a reader calls the list of hits and the count under it.
const QString kResults = QStringLiteral("検索結果");

} // namespace

FullTextWindow::FullTextWindow(QWidget* parent, FullTextCalls calls)
    : QWidget(parent, platform::kSizableNoMaximize), calls_(std::move(calls))
{
    setObjectName(QString::fromLatin1(objname::FullTextWindow));
    setWindowTitle(QStringLiteral("全文検索"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::RecordList));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(platform::twipsRect(0, 0, 9036, 5520, this).size());
    createControls();
    platform::centreOnScreen(this);
}

FullTextWindow::~FullTextWindow()
{
    stopSearch();
}

void FullTextWindow::createControls()
{
    const Qt::Alignment plain = Qt::AlignLeft | Qt::AlignVCenter;
    QLabel* label = platform::label(this, objname::fullText::QueryLabel, QStringLiteral("検索する言葉(&W):"), 120, 120,
                                    3000, 252, plain);
    query_ = platform::textBox(this, objname::fullText::Query, 120, 400, 7300, 312);
    label->setBuddy(query_);
    close_ = platform::button(this, objname::fullText::CloseButton, QStringLiteral("閉じる"), 7560, 370, 1332, 372);

    model_ = new HitModel(this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setItemDelegate(new HitDelegate(list_));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    platform::place(list_, objname::fullText::Hits, 120, 840, 8772, 3960);
    // No heading stands over the list: it is named for a reader, with the count as its description.
    list_->setAccessibleName(kResults);
    count_ = platform::label(this, objname::fullText::Count, QString(), 120, 4920, 3000, 252, plain);
    platform::setCaptionedText(count_, kResults, QString());

    platform::setTabChain({query_, list_, close_});
    query_->setFocus();

    connect(query_, &QLineEdit::textChanged, this, &FullTextWindow::startSearch);
    // Enter in the box shows the selected hit (the first when none is selected).
    connect(query_, &QLineEdit::returnPressed, this, &FullTextWindow::pickCurrent);
    // ↓ in the box moves into the list, onto its first hit.
    query_->installEventFilter(this);
    connect(list_, &QListView::activated, this, &FullTextWindow::pickCurrent);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void FullTextWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list takes what the window gains; the count stays under it, the button at the right.
    const int margin = platform::twipsToPixelsX(120, this);
    const int buttonWidth = close_->width();
    close_->move(width() - margin - buttonWidth, close_->y());
    query_->resize(qMax(margin, close_->x() - margin - query_->x()), query_->height());
    const int countHeight = count_->height();
    const int gap = platform::twipsToPixelsY(120, this);
    list_->resize(qMax(margin, width() - 2 * margin), qMax(margin, height() - list_->y() - countHeight - 2 * gap));
    count_->move(count_->x(), list_->y() + list_->height() + gap);
}

bool FullTextWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == query_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && model_->rowCount() > 0) {
        if (!list_->currentIndex().isValid())
            list_->setCurrentIndex(model_->index(0));
        list_->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FullTextWindow::focusQuery()
{
    query_->setFocus();
    query_->selectAll();
}

void FullTextWindow::stopSearch()
{
    // Asks the running search to stop and waits for it (it looks between blocks of ~2 MB).
    worker_ = std::jthread();
    ++generation_;
    searching_ = false;
}

void FullTextWindow::startSearch()
{
    stopSearch();
    // A word finds its readings and other spellings too (にんじん: 人参).
    const zelmora::TextQuery query(query_->text(), zelmora::reading::spellingsOf);
    const std::optional<FullTextSource> source = calls_.source ? calls_.source() : std::nullopt;
    HitModel::Detail detail;
    if (source)
        detail = [path = source->path, query](int number, zelmora::SearchHit* hit) {
            return zelmora::readHitDetail(path, number, query, hit);
        };
    model_->clear(std::move(detail));
    if (query.isEmpty()) {
        setCount(QString());
        Q_EMIT searchEnded();
        return;
    }
    if (!source) {
        // The file was closed: said once, and the window goes, as there is nothing to search.
        setCount(QString());
        if (calls_.noFile)
            calls_.noFile();
        Q_EMIT searchEnded();
        close();
        return;
    }
    searching_ = true;
    showCount();
    const int generation = generation_;
    worker_ = std::jthread([this, generation, source, query](std::stop_token stop) {
        // The search yields to the window's own thread, so typing stays quick on a busy
        // machine; the search's helper threads inherit this.
        ::setpriority(PRIO_PROCESS, 0, kSearchNice);
        std::vector<zelmora::SearchHit> batch;
        auto sent = std::chrono::steady_clock::now();
        auto send = [&](bool last, bool failed) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, hits = std::move(batch), last, failed] { takeHits(generation, hits, last, failed); },
                Qt::QueuedConnection);
            batch.clear();
            sent = std::chrono::steady_clock::now();
        };
        const bool searched = zelmora::searchFile(
            source->path, source->count, query,
            [&](const zelmora::SearchHit& hit) {
                batch.push_back(hit);
                if (batch.size() >= kBatchHits || std::chrono::steady_clock::now() - sent >= kBatchTime)
                    send(false, false);
            },
            stop, nullptr, zelmora::HitDetail::NameOnly);
        // A stopped search has nothing more to say; a failure is told even then.
        if (!searched || !stop.stop_requested())
            send(true, !searched);
    });
}

void FullTextWindow::takeHits(int generation, const std::vector<zelmora::SearchHit>& hits, bool last, bool failed)
{
    if (generation != generation_)
        return; // from a search the user has typed past
    model_->append(hits);
    if (last)
        searching_ = false;
    showCount();
    if (last && failed && calls_.readFailed)
        calls_.readFailed();
    if (last)
        Q_EMIT searchEnded();
}

void FullTextWindow::showCount()
{
    setCount(QStringLiteral("%1 件").arg(model_->rowCount()) + (searching_ ? QStringLiteral(" …") : QString()));
}

void FullTextWindow::setCount(const QString& text)
{
    platform::setCaptionedText(count_, kResults, text);
    list_->setAccessibleDescription(text);
}

void FullTextWindow::pickCurrent()
{
    QModelIndex index = list_->currentIndex();
    if (!index.isValid())
        index = model_->index(0);
    if (!index.isValid())
        return;
    list_->setCurrentIndex(index);
    if (calls_.pick)
        calls_.pick(index.data(NumberRole).toInt());
}
