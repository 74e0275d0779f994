// What a screen reader gets from each window through Qt's accessibility interfaces: a name
// for every control Tab reaches, the right role, quiet clock panels and transient dialogs.
#include "backup/backupwindow.h"
#include "backup/restorewindow.h"
#include "dialogs/aboutbox.h"
#include "dialogs/deletedialog.h"
#include "dialogs/fulltextwindow.h"
#include "dialogs/gotodialog.h"
#include "dialogs/optionwindow.h"
#include "dialogs/recordlistwindow.h"
#include "dialogs/titlewindow.h"
#include "platform/accessibility.h"
#include "platform/commondialog.h"
#include "platform/objectnames.h"
#include "platform/printdialog.h"
#include "startup/startup.h"
#include "tests/editorfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using testsupport::EditorFixture;

namespace
{

// Runs body on a window of the editor or the backup tool, shown; id names the window.
void withWindow(const QString& id, MainWindow* main, const std::function<void(QWidget*)>& body)
{
    auto modal = [&](const std::function<void()>& open) {
        bool seen = false;
        testsupport::whenModal<QWidget>(body, &seen);
        open();
        QVERIFY(seen);
    };
    if (id == QLatin1String("main")) {
        body(main);
    } else if (id == QLatin1String("delete")) {
        bool confirmed = false;
        modal([&] { DeleteDialog::DeleteOK(QStringLiteral("ハンバーグ"), confirmed, main); });
    } else if (id == QLatin1String("jump")) {
        std::optional<double> number;
        modal([&] { GoToDialog::GetNumber(number, main); });
    } else if (id == QLatin1String("about")) {
        AboutBox about(main->windowIcon(), main);
        modal([&] { about.Display(); });
    } else if (id == QLatin1String("import")) {
        platform::CommonDialog::setHook({}); // the real file dialog
        modal([&] { main->findChild<QAction*>(QString::fromLatin1(objname::editor::ImportWeb))->trigger(); });
    } else if (id.startsWith(QLatin1String("print"))) {
        bool seen = false;
        testsupport::whenModal<QWidget>(
            [&](QWidget* dialog) {
                // With its options shown, the dialog has its page range and copies as well.
                if (id == QLatin1String("print options"))
                    for (QPushButton* b : dialog->findChildren<QPushButton*>())
                        if (b->text().startsWith(QStringLiteral("オプション")))
                            b->click();
                body(dialog);
            },
            &seen);
        main->findChild<QAction*>(QString::fromLatin1(objname::editor::Print))->trigger();
        QVERIFY(seen);
    } else if (id == QLatin1String("preview")) {
        bool seen = false;
        platform::setPrintPreviewHook([&](QPrintPreviewDialog& preview) {
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            body(&preview);
            seen = true;
        });
        main->findChild<QAction*>(QString::fromLatin1(objname::editor::PrintPreview))->trigger();
        platform::setPrintPreviewHook({});
        QVERIFY(seen);
    } else if (id == QLatin1String("fulltext")) {
        // Found as the user finds it, with hits in its list.
        main->findChild<QAction*>(QString::fromLatin1(objname::editor::FullTextSearch))->trigger();
        QPointer<FullTextWindow> search = main->findChild<FullTextWindow*>();
        QVERIFY(search);
        QVERIFY(QTest::qWaitForWindowExposed(search.data()));
        search->findChild<QLineEdit*>(QString::fromLatin1(objname::fullText::Query))->setText(QStringLiteral("料理"));
        QTRY_VERIFY(!search->isSearching());
        body(search);
        if (search)
            search->close();
    } else {
        std::unique_ptr<QWidget> w;
        if (id == QLatin1String("list")) {
            auto* list = new RecordListWindow(
                main, [](int) {}, [] {});
            list->setAttribute(Qt::WA_DeleteOnClose, false);
            list->addLines({QStringLiteral("1:ハンバーグ"), QStringLiteral("2:肉じゃが")});
            w.reset(list);
        } else if (id == QLatin1String("option")) {
            w = std::make_unique<OptionWindow>(main->CommonDialog1(), main->windowIcon());
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        } else if (id == QLatin1String("backup")) {
            w = std::make_unique<BackupWindow>();
        } else {
            w = std::make_unique<RestoreWindow>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        body(w.get());
    }
}

// Tab enters a group of radio buttons at its checked one.
bool passedOverInGroup(const QWidget* w)
{
    const auto* radio = qobject_cast<const QRadioButton*>(w);
    if (!radio || radio->isChecked() || !radio->autoExclusive())
        return false;
    const auto siblings = radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(), [](const QRadioButton* r) { return r->isChecked(); });
}

// The controls Tab visits in the window, in order.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy() && !passedOverInGroup(w))
            stops << w;
    }
    return stops;
}

// What a reader speaks for the control: its name, or for a combo box (which Qt names by its
// value on Linux) the label it is tied to, else the description read after the value.
QString spokenName(QAccessibleInterface* iface)
{
    if (iface->role() == QAccessible::ComboBox) {
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? iface->text(QAccessible::Description) : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

bool isJapanese(const QString& s)
{
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return s.contains(japanese);
}

// The role of each kind of control, the more special kinds first; boxes of text otherwise.
QAccessible::Role expectedRole(const QWidget* w)
{
    static const std::pair<const QMetaObject*, QAccessible::Role> roles[] = {
        {&QComboBox::staticMetaObject, QAccessible::ComboBox},
        {&QRadioButton::staticMetaObject, QAccessible::RadioButton},
        {&QCheckBox::staticMetaObject, QAccessible::CheckBox},
        {&QAbstractButton::staticMetaObject, QAccessible::Button},
        {&QListView::staticMetaObject, QAccessible::List},
        {&QTreeView::staticMetaObject, QAccessible::Tree},
        {&QAbstractSpinBox::staticMetaObject, QAccessible::SpinBox},
        {&QTabBar::staticMetaObject, QAccessible::PageTabList},
        {&QGraphicsView::staticMetaObject, QAccessible::Client},
    };
    for (const auto& [type, role] : roles)
        if (type->cast(w))
            return role;
    return QAccessible::EditableText;
}

const QStringList windowIds = {QStringLiteral("main"),   QStringLiteral("delete"),  QStringLiteral("jump"),
                               QStringLiteral("list"),   QStringLiteral("about"),   QStringLiteral("option"),
                               QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("fulltext"),
                               QStringLiteral("import"), QStringLiteral("print"),   QStringLiteral("print options"),
                               QStringLiteral("preview")};

} // namespace

class TestAccessibility : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    // As the programs start.
    void initTestCase()
    {
        QVERIFY(zelmora::loadToolkitTranslation());
        platform::installAccessibleInterfaces();
    }
    void init()
    {
        setUpEditor();
        open(fixture(3));
    }
    void cleanup() { tearDownEditor(); }

    void everyTabStopIsNamed_data();
    void everyTabStopIsNamed();
    void windowReadAsWindow_data() { everyTabStopIsNamed_data(); }
    void windowReadAsWindow();
    void focusIsVisible_data() { everyTabStopIsNamed_data(); }
    void focusIsVisible();
    void controlNames_data();
    void controlNames();
    void valueLabelsReadWithCaption();
    void clockChangesQuietly();
    void messageTextReachable();
    void dialogsAreTransient_data();
    void dialogsAreTransient();
    void recordListPicksWithEnter();
    void recordListStartsOnFirstLine();
    void dialogBodyIsDescription_data();
    void dialogBodyIsDescription();
    void rulesAreSeparators_data();
    void rulesAreSeparators();
    void namesOfUncaptionedParts();
    void lineEditReadWhole_data();
    void lineEditReadWhole();
    void fullTextByKeyboard_data();
    void fullTextByKeyboard();
};

void TestAccessibility::everyTabStopIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("stops");
    // The file and print dialogs are Qt's: their counts are Qt's (the file dialog's disabled
    // back, forward and open buttons are no stops).
    const QList<int> counts = {10, 2, 3, 3, 1, 2, 7, 6, 3, 10, 7, 12, 3};
    for (int i = 0; i < windowIds.size(); ++i)
        QTest::newRow(windowIds.at(i).toLatin1().constData()) << windowIds.at(i) << counts.at(i);
}

// Every control reachable by Tab has a Japanese name and the role of its kind.
void TestAccessibility::everyTabStopIsNamed()
{
    QFETCH(QString, window);
    QFETCH(int, stops);
    withWindow(window, window_.get(), [&](QWidget* w) {
        const QList<QWidget*> controls = tabStops(w);
        QCOMPARE(controls.size(), stops);
        for (QWidget* c : controls) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
            QVERIFY2(iface, qPrintable(c->objectName()));
            const QString name = spokenName(iface);
            QVERIFY2(isJapanese(name), qPrintable(c->objectName() + QLatin1String(": ") + name));
            QCOMPARE(iface->role(), expectedRole(c));
        }
    });
}

// A reader announces each window, as it becomes active, by its role and its name.
void TestAccessibility::windowReadAsWindow()
{
    QFETCH(QString, window);
    withWindow(window, window_.get(), [&](QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface->role() == QAccessible::Window || iface->role() == QAccessible::Dialog);
        // Windows captioned in English ("Back Up", "Option") carry a Japanese name of their own;
        // the main window is named by the program's name, its caption.
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(isJapanese(name) || (!name.isEmpty() && name == w->windowTitle()), qPrintable(name));
    });
}

// Moving through the window with Tab, each control looks different once it has the focus.
void TestAccessibility::focusIsVisible()
{
    QFETCH(QString, window);
    withWindow(window, window_.get(), [&](QWidget* w) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QList<QWidget*> controls = tabStops(w);
        controls.last()->setFocus();
        QTRY_VERIFY(controls.last()->hasFocus());
        for (QWidget* c : controls) {
            const QImage without = c->grab().toImage();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), c);
            // Qt draws no focus on its file dialog's side bar (until an entry is current) nor
            // on the preview's page view; neither is a control of ours.
            if (c->objectName() == QLatin1String("sidebar") ||
                c->objectName() == QLatin1String(objname::print::PageView))
                continue;
            // The file dialog's lists draw their focus once their folder has been read, which a
            // loaded machine may not have done yet.
            QTRY_VERIFY2(c->grab().toImage() != without, qPrintable(c->objectName()));
        }
    });
}

void TestAccessibility::controlNames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    auto row = [](const char* window, const char* control, const char16_t* name) {
        QTest::addRow("%s %s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << QString::fromUtf16(name);
    };
    row("main", objname::editor::DishName, u"料理名");
    row("main", objname::editor::DishKind, u"料理の種類");
    row("main", objname::editor::Note1, u"備考１");
    row("main", objname::editor::Note2, u"備考２");
    row("main", objname::editor::Ingredients, u"材料・分量");
    row("main", objname::editor::Method, u"作り方");
    row("main", objname::editor::Nutrients, u"栄養素");
    row("main", objname::editor::PreviousButton, u"前のレシピ");
    row("main", objname::editor::NextButton, u"次のレシピ");
    row("main", objname::editor::StoreButton, u"登録・変更");
    row("jump", objname::goToDialog::Number, u"レコード番号：");
    row("list", objname::recordList::Lines, u"レコード番号 料理名");
    row("backup", objname::backupTool::Source, u"もとになるファイルのパス");
    row("backup", objname::backupTool::Target, u"作成するバックアップファイルのファイル名、パス");
    row("restore", objname::backupTool::Source, u"もとになるファイルのパス");
    row("restore", objname::backupTool::Target, u"復元するファイルのファイル名");
    row("fulltext", objname::fullText::Query, u"検索する言葉(W):");
    row("fulltext", objname::fullText::Hits, u"検索結果");
    row("fulltext", objname::fullText::Count, u"検索結果 3 件");
    // Qt's file and print dialogs name their controls themselves.
    row("import", "lookInCombo", u"アドレス:");
    row("import", "fileTypeCombo", u"ファイルの種類:");
    row("print", "fileBrowser", u"出力ファイルの参照");
    row("preview", objname::print::PageNumber, u"ページ番号");
    row("preview", objname::print::ZoomFactor, u"倍率");
    row("preview", objname::print::PageView, u"印刷プレビュー");
}

// Each box is named by the label beside it, not by its contents.
void TestAccessibility::controlNames()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    withWindow(window, window_.get(), [&](QWidget* w) {
        QWidget* c = w->findChild<QWidget*>(control);
        QVERIFY(c);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        QCOMPARE(spokenName(iface), name);
    });
}

void TestAccessibility::valueLabelsReadWithCaption()
{
    trigger(objname::editor::Next); // 次
    auto nameOf = [this](const char* label) {
        return QAccessible::queryAccessibleInterface(child<QLabel>(label))->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(objname::editor::Page), QStringLiteral("レコード番号 2/3"));
    const QString created = child<QLabel>(objname::editor::Created)->text();
    QVERIFY(!created.isEmpty());
    QCOMPARE(nameOf(objname::editor::Created), QStringLiteral("作成日 ") + created);
    QCOMPARE(nameOf(objname::editor::Updated),
             QStringLiteral("最終更新日 ") + child<QLabel>(objname::editor::Updated)->text());
}

namespace
{
QList<QAccessible::Event> recordedNameChanges;
QObject* watchedObject = nullptr;
} // namespace

// A new minute changes the clock's text, readable on demand, without a name change a reader
// would announce.
void TestAccessibility::clockChangesQuietly()
{
    QLabel* time = child<QLabel>(objname::editor::TimePanel);
    QLabel* date = child<QLabel>(objname::editor::DatePanel);
    time->setText(QString());
    recordedNameChanges.clear();
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::NameChanged &&
            (event->object() == watchedObject ||
             event->object()->objectName() == QLatin1String(objname::editor::DatePanel)))
            recordedNameChanges << event->type();
    });
    watchedObject = time;
    const bool wasActive = QAccessible::isActive();
    QAccessible::setActive(true);
    window_->tick();
    QAccessible::setActive(wasActive);
    QAccessible::installUpdateHandler(previous);
    QVERIFY(!time->text().isEmpty());
    QVERIFY(recordedNameChanges.isEmpty());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(time);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("時刻"));
    QCOMPARE(iface->text(QAccessible::Description), time->text());
    QCOMPARE(QAccessible::queryAccessibleInterface(date)->text(QAccessible::Name), QStringLiteral("日付"));
}

// A message box's text is in its accessible tree, where a reader finds it.
void TestAccessibility::messageTextReachable()
{
    messages_.reset(); // the real box
    const QString text = QStringLiteral("レコードがありません。");
    bool found = false;
    QTimer::singleShot(0, qApp, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* box = QApplication::activeModalWidget();
        std::function<bool(QAccessibleInterface*)> has = [&](QAccessibleInterface* i) {
            if (i->text(QAccessible::Name) == text || i->text(QAccessible::Description) == text)
                return true;
            for (int k = 0; k < i->childCount(); ++k)
                if (i->child(k) && has(i->child(k)))
                    return true;
            return false;
        };
        found = has(QAccessible::queryAccessibleInterface(box));
        box->close();
    });
    platform::messageBox(text, platform::Exclamation, QStringLiteral("Zelmora"), window_.get());
    QVERIFY(found);
}

void TestAccessibility::dialogsAreTransient_data()
{
    QTest::addColumn<QString>("window");
    for (const char* id : {"delete", "jump", "about", "list", "fulltext", "import", "print", "preview"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

// Dialogs placed over the main window are its transient children, which is how a Wayland
// compositor keeps them over it.
void TestAccessibility::dialogsAreTransient()
{
    QFETCH(QString, window);
    withWindow(window, window_.get(), [&](QWidget* w) {
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), window_->windowHandle());
    });
}

// Enter on a line of the record list picks it, as a double-click does.
void TestAccessibility::recordListPicksWithEnter()
{
    int picked = -1;
    QPointer<RecordListWindow> list = new RecordListWindow(
        window_.get(), [&](int n) { picked = n; }, [] {});
    list->addLines({QStringLiteral("1:ハンバーグ"), QStringLiteral("2:肉じゃが"), QStringLiteral("3:カレー")});
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.data()));
    auto* view = list->findChild<QListView*>(objname::recordList::Lines);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(picked, 2);
    QTRY_VERIFY(!list);
}

void TestAccessibility::fullTextByKeyboard_data()
{
    QTest::addColumn<int>("intoList"); // the key that leaves the query box, or 0 for none
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("page");
    QTest::newRow("Enter in the box") << 0 << 0 << QStringLiteral("1/3");
    QTest::newRow("Tab, Enter") << int(Qt::Key_Tab) << 0 << QStringLiteral("1/3");
    QTest::newRow("Tab, ↓ ↓, Enter") << int(Qt::Key_Tab) << 2 << QStringLiteral("3/3");
    QTest::newRow("↓, ↓, Enter") << int(Qt::Key_Down) << 1 << QStringLiteral("2/3");
}

// Ctrl+F, typing, moving into the hits, Enter to show one and Esc to close, without a mouse.
void TestAccessibility::fullTextByKeyboard()
{
    QFETCH(int, intoList);
    QFETCH(int, downs);
    QFETCH(QString, page);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QPointer<FullTextWindow> search = window_->findChild<FullTextWindow*>();
    QVERIFY(search);
    QTRY_COMPARE(QApplication::focusWidget(),
                 search->findChild<QWidget*>(QString::fromLatin1(objname::fullText::Query)));
    testsupport::typeText(QApplication::focusWidget(), QStringLiteral("料理"));
    QTRY_VERIFY(!search->isSearching());
    if (intoList) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(intoList));
        QCOMPARE(QApplication::focusWidget(),
                 search->findChild<QWidget*>(QString::fromLatin1(objname::fullText::Hits)));
    }
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(this->page(), page);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!search);
}

// The record list opens on its first line, current (which a reader announces as the window
// becomes active) but not selected, so Enter still picks no line until one is chosen.
void TestAccessibility::recordListStartsOnFirstLine()
{
    QPointer<RecordListWindow> list = new RecordListWindow(
        window_.get(), [](int) {}, [] {});
    list->addLines({QStringLiteral("1:肉じゃが"), QStringLiteral("2:ハンバーグ")});
    auto* view = list->findChild<QListView*>(objname::recordList::Lines);
    QCOMPARE(view->currentIndex().row(), 0);
    list->show();
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list.data()));
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(!view->selectionModel()->hasSelection());
    delete list;
}

void TestAccessibility::dialogBodyIsDescription_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("body");
    QTest::newRow("delete") << QStringLiteral("delete")
                            << QStringLiteral("このレコードを削除してもいいですか？ ハンバーグ");
    QTest::newRow("jump") << QStringLiteral("jump") << QStringLiteral("ジャンプしたいレコード番号を入力して下さい。");
    QTest::newRow("about") << QStringLiteral("about") << QStringLiteral("Zelmora ver1.26");
    QTest::newRow("option") << QStringLiteral("option") << QStringLiteral("バックアップをとりますか？");
}

// A reader speaks a dialog's description as it opens: each question window carries its body
// there, and is a dialog (a plain window's description is not spoken).
void TestAccessibility::dialogBodyIsDescription()
{
    QFETCH(QString, window);
    QFETCH(QString, body);
    withWindow(window, window_.get(), [&](QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QCOMPARE(iface->text(QAccessible::Description), body);
    });
}

void TestAccessibility::rulesAreSeparators_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("rule");
    QTest::newRow("main") << QStringLiteral("main") << QString::fromLatin1(objname::editor::PanelRule);
    QTest::newRow("delete upper") << QStringLiteral("delete") << QString::fromLatin1(objname::deleteDialog::UpperRule);
    QTest::newRow("delete lower") << QStringLiteral("delete") << QString::fromLatin1(objname::deleteDialog::LowerRule);
}

// Divider lines are separators, not frames (which a reader takes for windows).
void TestAccessibility::rulesAreSeparators()
{
    QFETCH(QString, window);
    QFETCH(QString, rule);
    withWindow(window, window_.get(), [&](QWidget* w) {
        QWidget* line = w->findChild<QWidget*>(rule);
        QVERIFY(line);
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Separator);
    });
}

// The kind box's text field and the title window have no label or caption to be named by.
void TestAccessibility::namesOfUncaptionedParts()
{
    QLineEdit* kindText = child<QComboBox>(objname::editor::DishKind)->lineEdit();
    QCOMPARE(QAccessible::queryAccessibleInterface(kindText)->text(QAccessible::Name), QStringLiteral("料理の種類"));
    TitleWindow title([]() -> QWidget* { return nullptr; });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&title);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("タイトル画面"));
}

void TestAccessibility::lineEditReadWhole_data()
{
    QTest::addColumn<bool>("kindBox");
    QTest::addColumn<QString>("text");
    QTest::newRow("name") << false << QStringLiteral("肉じゃが");
    QTest::newRow("one character") << false << QStringLiteral("鍋");
    QTest::newRow("mixed widths") << false << QStringLiteral("Beef じゃが 3個");
    QTest::newRow("kind box") << true << QStringLiteral("牛肉料理");
    QTest::newRow("empty") << false << QString();
}

// A reader takes a one-line box's text run by run of attributes and character by character of
// extents: the runs cover the whole text and every character has its own place.
void TestAccessibility::lineEditReadWhole()
{
    QFETCH(bool, kindBox);
    QFETCH(QString, text);
    QLineEdit* box =
        kindBox ? child<QComboBox>(objname::editor::DishKind)->lineEdit() : child<QLineEdit>(objname::editor::DishName);
    box->setText(text);
    box->setCursorPosition(0);
    QAccessibleTextInterface* iface = QAccessible::queryAccessibleInterface(box)->textInterface();
    QVERIFY(iface);
    const int count = int(text.size());
    QCOMPARE(iface->characterCount(), count);
    QCOMPARE(iface->text(0, count), text);
    QRect before;
    for (int offset = 0; offset < count; ++offset) {
        int start = -1;
        int end = -1;
        iface->attributes(offset, &start, &end);
        QVERIFY2(start <= offset && offset < end,
                 qPrintable(QStringLiteral("%1: %2..%3").arg(offset).arg(start).arg(end)));
        QCOMPARE(iface->text(start, end), text.mid(start, end - start));
        const QRect r = iface->characterRect(offset);
        QVERIFY2(r.width() > 0 && r.height() > 0, qPrintable(QString::number(offset)));
        if (offset > 0)
            QVERIFY2(r.left() > before.left(), qPrintable(QString::number(offset)));
        before = r;
    }
    QVERIFY(iface->characterRect(count).isEmpty());
    // The runs joined end to end give the whole text.
    QString joined;
    for (int offset = 0; offset < count;) {
        int start = -1;
        int end = -1;
        iface->attributes(offset, &start, &end);
        joined += iface->text(offset, end);
        offset = end;
    }
    QCOMPARE(joined, text);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
