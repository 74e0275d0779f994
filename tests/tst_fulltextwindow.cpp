// The full-text search window in the editor: hits as the user types, the count, the
// newest query winning, no file, and a pick that stores the edited recipe first.
#include "dialogs/fulltextwindow.h"
#include "editor/messages.h"
#include "platform/objectnames.h"
#include "tests/editorfixture.h"

#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace testsupport;

class TestFullTextWindow : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void menuItem();
    void noFileGivesMessage();
    void hitsAppearAsTyped();
    void everyWordMarked();
    void newestQueryWins();
    void pickStoresEditedRecipeFirst();
    void closedFileGivesMessage();

private:
    FullTextWindow* openSearch()
    {
        trigger(objname::editor::FullTextSearch);
        return window_->findChild<FullTextWindow*>(objname::FullTextWindow);
    }
    // Types text into the query box and waits for the whole result.
    void search(FullTextWindow* w, const QString& text)
    {
        auto* box = w->findChild<QLineEdit*>(objname::fullText::Query);
        box->selectAll();
        typeText(box, text);
        QTRY_VERIFY(!w->isSearching());
    }
    QStringList lines(FullTextWindow* w) const
    {
        QStringList out;
        const QAbstractItemModel* m = w->findChild<QListView*>(objname::fullText::Hits)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    QString count(FullTextWindow* w) const { return w->findChild<QLabel*>(objname::fullText::Count)->text(); }
};

void TestFullTextWindow::menuItem()
{
    auto* item = child<QAction>(objname::editor::FullTextSearch);
    QCOMPARE(item->text(), QStringLiteral("全文検索(&F)…"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // The last item of the データ menu.
    QCOMPARE(child<QMenu>(objname::editor::DataMenu)->actions().last(), item);
}

void TestFullTextWindow::noFileGivesMessage()
{
    QVERIFY(!openSearch());
    QCOMPARE(messages_->texts(), QStringList{msg::NoFile});
}

void TestFullTextWindow::hitsAppearAsTyped()
{
    open(fixture(5));
    FullTextWindow* w = openSearch();
    QVERIFY(w && w->isVisible());
    // The recipes' 備考２ holds メモ: hiragana finds it, each hit with its field and text.
    search(w, QStringLiteral("めも"));
    const QStringList hits = lines(w);
    QCOMPARE(hits.size(), 5);
    QCOMPARE(hits.first(), QStringLiteral("1:料理1　備考２: メモ"));
    QVERIFY(hits.last().startsWith(QStringLiteral("5:料理5")));
    QCOMPARE(count(w), QStringLiteral("5 件"));

    search(w, QStringLiteral("料理3 ﾒﾓ")); // both words, one in the name
    QCOMPARE(lines(w), QStringList{QStringLiteral("3:料理3　料理名: 料理3")});
    QCOMPARE(count(w), QStringLiteral("1 件"));

    // A word finds its reading's spellings: the recipes' 卵 by たまご.
    search(w, QStringLiteral("たまご"));
    QCOMPARE(lines(w).size(), 5);
    QVERIFY2(lines(w).first().contains(QStringLiteral("材料・分量: 卵")), qPrintable(lines(w).first()));

    search(w, QStringLiteral("ありません"));
    QVERIFY(lines(w).isEmpty());
    QCOMPARE(count(w), QStringLiteral("0 件"));

    // An empty query (spaces only) lists nothing and counts nothing.
    search(w, QStringLiteral("　 "));
    QVERIFY(lines(w).isEmpty());
    QCOMPARE(count(w), QString());
    QVERIFY(messages_->texts().isEmpty());
}

void TestFullTextWindow::everyWordMarked()
{
    // The list as drawn: each word of the query has a mark of its own in the hit's text.
    open(fixture(5));
    FullTextWindow* w = openSearch();
    search(w, QStringLiteral("卵 砂糖 ﾒﾓ"));
    auto* list = w->findChild<QListView*>(objname::fullText::Hits);
    const QModelIndex first = list->model()->index(0, 0);
    QVERIFY2(first.data().toString().contains(QStringLiteral("卵 1個 砂糖")), qPrintable(first.data().toString()));
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    const QRect row = list->visualRect(first);
    // The runs of columns that hold the marking colour.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        bool marked = false;
        for (int y = int(row.top() * ratio); y < int((row.bottom() + 1) * ratio) && !marked; ++y)
            marked = image.pixel(x, y) == qRgb(255, 221, 87);
        runs += marked && !inRun;
        inRun = marked;
    }
    QCOMPARE(runs, 2);
}

void TestFullTextWindow::newestQueryWins()
{
    open(fixture(400));
    FullTextWindow* w = openSearch();
    auto* box = w->findChild<QLineEdit*>(objname::fullText::Query);
    // Each keystroke starts a search and stops the one before; only the last one's hits stay.
    box->setText(QStringLiteral("料理"));
    box->setText(QStringLiteral("料理12"));
    box->setText(QStringLiteral("料理123"));
    QTRY_VERIFY(!w->isSearching());
    QCOMPARE(lines(w), QStringList{QStringLiteral("123:料理123　料理名: 料理123")});
}

void TestFullTextWindow::pickStoresEditedRecipeFirst()
{
    const QString path = fixture(5);
    open(path);
    auto* name = child<QLineEdit>(objname::editor::DishName);
    name->setText(QStringLiteral("編集した名前"));
    FullTextWindow* w = openSearch();
    search(w, QStringLiteral("料理3"));
    auto* list = w->findChild<QListView*>(objname::fullText::Hits);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);

    QCOMPARE(page(), QStringLiteral("3/5"));
    QCOMPARE(this->name(), QStringLiteral("料理3"));
    QCOMPARE(zelmora::decodeDishName(slotBytes(path, 2).constData(), zelmora::RECORD_LENGTH).trimmed(),
             QStringLiteral("編集した名前"));
    QVERIFY(w->isVisible()); // the window stays for the next pick
}

void TestFullTextWindow::closedFileGivesMessage()
{
    open(fixture(3));
    QPointer<FullTextWindow> w = openSearch();
    trigger(objname::editor::CloseFile); // close the file
    messages_->shown.clear();
    w->findChild<QLineEdit*>(objname::fullText::Query)->setText(QStringLiteral("めも"));
    // Said once; the window goes, as there is nothing left to search.
    QCOMPARE(messages_->texts(), QStringList{msg::NoFile});
    QTRY_VERIFY(!w);
}

QTEST_MAIN(TestFullTextWindow)
#include "tst_fulltextwindow.moc"
