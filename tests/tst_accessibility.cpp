// What a screen reader gets from each window through Qt's accessibility interfaces: a name
// for every control Tab reaches, the right role, quiet clock panels and transient dialogs.
#include "aboutbox.h"
#include "backupwindow.h"
#include "deletedialog.h"
#include "editorfixture.h"
#include "gotodialog.h"
#include "objectnames.h"
#include "optionwindow.h"
#include "recordlistwindow.h"
#include "restorewindow.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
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

// The controls Tab visits in the window, in order.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy())
            stops << w;
    }
    return stops;
}

// What a reader speaks for the control: its name, or for an editable combo box (which Qt
// names by its value on Linux) the label it is tied to.
QString spokenName(QAccessibleInterface* iface)
{
    if (iface->role() == QAccessible::ComboBox) {
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

bool isJapanese(const QString& s)
{
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return s.contains(japanese);
}

QAccessible::Role expectedRole(const QWidget* w)
{
    if (qobject_cast<const QComboBox*>(w))
        return QAccessible::ComboBox;
    if (qobject_cast<const QAbstractButton*>(w))
        return QAccessible::Button;
    if (qobject_cast<const QListView*>(w))
        return QAccessible::List;
    return QAccessible::EditableText;
}

const QStringList windowIds = {QStringLiteral("main"),   QStringLiteral("delete"), QStringLiteral("jump"),
                               QStringLiteral("list"),   QStringLiteral("about"),  QStringLiteral("option"),
                               QStringLiteral("backup"), QStringLiteral("restore")};

} // namespace

class TestAccessibility : public QObject, public EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        setUpEditor();
        open(fixture(3));
    }
    void cleanup() { tearDownEditor(); }

    void everyTabStopIsNamed_data();
    void everyTabStopIsNamed();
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
};

void TestAccessibility::everyTabStopIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("stops");
    const QList<int> counts = {10, 2, 3, 3, 1, 2, 7, 6};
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
            QVERIFY2(c->grab().toImage() != without, qPrintable(c->objectName()));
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
    for (const char* id : {"delete", "jump", "about", "list"})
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

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
