// Qt's own texts in Japanese, with the translation the three programs load at start: the
// real file dialog with its overwrite question, and the right-click menu of the text boxes.
#include "platform/commondialog.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "tests/editorfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

using namespace testsupport;

namespace
{

// A word of Latin letters left in a caption once its "(&X)" accelerator is taken out.
bool hasEnglishWord(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

// The captions of a window's visible labels and buttons, by object name where Qt gives one.
QStringList captions(QWidget* w)
{
    QStringList result;
    for (QLabel* label : w->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            result << label->text();
    for (QAbstractButton* button : w->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty())
            result << button->text();
    return result;
}

} // namespace

class TestToolkitTexts : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(zelmora::loadToolkitTranslation()); }
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void fileDialog_data();
    void fileDialog();
    void overwriteQuestion();
    void textBoxMenu_data();
    void textBoxMenu();
};

void TestToolkitTexts::fileDialog_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("accept");
    QTest::newRow("open") << false << QStringLiteral("開く(&O)");
    QTest::newRow("save") << true << QStringLiteral("保存(&S)");
}

void TestToolkitTexts::fileDialog()
{
    QFETCH(bool, save);
    QFETCH(QString, accept);
    dialogs_.reset(); // the real dialog
    platform::CommonDialog dialog;
    dialog.setFilter(QStringLiteral("zlrファイル(*.zlr)|*.zlr"));
    QStringList shown;
    QMap<QString, QString> labels;
    QStringList buttons;
    QString folderType;
    // The dialog opens on a folder with a folder in it.
    QDir(dir_->path()).mkdir(QStringLiteral("レシピ"));
    dialog.setFileName(dir_->filePath(QStringLiteral("a.zlr")));
    whenModal<QFileDialog>([&](QFileDialog* d) {
        auto* list = d->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
        QTRY_VERIFY(!list->model()->index(0, 2, list->rootIndex()).data().toString().isEmpty());
        folderType = list->model()->index(0, 2, list->rootIndex()).data().toString();
        shown = captions(d);
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            labels[QString::fromLatin1(name)] = d->findChild<QLabel*>(QString::fromLatin1(name))->text();
        for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons())
            buttons << b->text();
        d->reject();
    });
    QVERIFY(!(save ? dialog.showSave(window_.get()) : dialog.showOpen(window_.get())));

    QCOMPARE(labels.value(QStringLiteral("lookInLabel")), QStringLiteral("アドレス:"));
    QCOMPARE(labels.value(QStringLiteral("fileNameLabel")), QStringLiteral("ファイル名(&N):"));
    QCOMPARE(labels.value(QStringLiteral("fileTypeLabel")), QStringLiteral("ファイルの種類:"));
    QCOMPARE(buttons, QStringList({accept, QStringLiteral("キャンセル")}));
    QCOMPARE(folderType, QStringLiteral("フォルダ"));
    for (const QString& text : shown)
        QVERIFY2(!hasEnglishWord(text), qPrintable(text));
}

void TestToolkitTexts::overwriteQuestion()
{
    dialogs_.reset();
    const QString existing = fixture(1);
    platform::CommonDialog dialog;
    dialog.setFilter(QStringLiteral("zlrファイル(*.zlr)|*.zlr"));
    dialog.setFlags(platform::CommonDialog::OverwritePrompt);
    dialog.setFileName(existing);
    QString question;
    QStringList answers;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        // The question is modal over the dialog: answer it "no"; the dialog is left after it.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            for (QAbstractButton* b : box->buttons())
                answers << b->text();
            box->button(QMessageBox::No)->click();
        });
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    QVERIFY(!dialog.showSave(window_.get()));
    QCOMPARE(question, QFileInfo(existing).fileName() + QStringLiteral(" は既に存在します。\n置き換えますか?"));
    answers.sort();
    QCOMPARE(answers, QStringList({QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
}

void TestToolkitTexts::textBoxMenu_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("dish name (one line)") << QString::fromLatin1(objname::editor::DishName);
    QTest::newRow("method (many lines)") << QString::fromLatin1(objname::editor::Method);
}

void TestToolkitTexts::textBoxMenu()
{
    QFETCH(QString, box);
    QWidget* w = window_->findChild<QWidget*>(box);
    QVERIFY(w);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        w = plain->viewport();
    // A right-click, as the user makes it; the menu pops up and stays open.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &click);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(QLatin1Char('\t'), 0, 0);
    menu->close();
    QCOMPARE(items,
             QStringList({QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
                          QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"), QStringLiteral("貼り付け(&P)"),
                          QStringLiteral("削除"), QStringLiteral("すべてを選択")}));
}

QTEST_MAIN(TestToolkitTexts)
#include "tst_toolkittexts.moc"
