#include "editor/mainwindow.h"

#include "assets/icons.h"
#include "editor/filecommands.h"
#include "editor/fulltextcommand.h"
#include "editor/importcommand.h"
#include "editor/phoneviewcommand.h"
#include "editor/printcommands.h"
#include "editor/recordcommands.h"
#include "editor/selectionkeeper.h"
#include "platform/accessibility.h"
#include "platform/commondialog.h"
#include "platform/formkit.h"
#include "platform/help.h"
#include "platform/objectnames.h"
#include "platform/taborder.h"
#include "platform/twips.h"
#include "store/dish_kinds.h"
#include "store/oledate.h"
#include "store/text_fields.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

using zelmora::RecipeRecord;
using zelmora::textField;

namespace
{

QString shortDate(double oleDate)
{
    return MainWindow::displayLocale(QLocale::system())
        .toString(zelmora::fromOleDate(oleDate).date(), QLocale::ShortFormat);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), commonDialog_(new platform::CommonDialog(this)),
      session_(this, *this, commonDialog_, [this](const QString& path) { pathPanel_->setText(path); }),
      files_(new FileCommands(session_, commonDialog_)), records_(new RecordCommands(session_)),
      printing_(new PrintCommands(session_)), importing_(new ImportCommand(session_)),
      phoneView_(new PhoneViewCommand(session_)), fullText_(new FullTextCommand(session_))
{
    setObjectName(QString::fromLatin1(objname::MainWindow));
    setWindowTitle(QStringLiteral("Zelmora"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Editor));
    createControls();
    createMenus();
    createStatusBar();
    trackChanges();

    clock_ = new QTimer(this);
    clock_->setObjectName(QString::fromLatin1(objname::editor::Clock));
    clock_->setInterval(60000);
    connect(clock_, &QTimer::timeout, this, &MainWindow::tick);
    clock_->start();

    // Start-up: first clock tick, then the dish kinds, entry 0 chosen (which counts as an edit).
    tick();
    // The help file lives beside the program; F1 opens it from any window.
    platform::setHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Zelmora.hlp")),
                          QStringLiteral("Zelmora"));
    // The restored client area is the part below the menu bar.
    const QRect restored = platform::twipsRect(648, 1800, 9300, 4404, this);
    resize(restored.width(), restored.height() + menuBar()->sizeHint().height());
    move(restored.topLeft());
    setWindowState(windowState() | Qt::WindowMaximized);
    for (const char16_t* kind : zelmora::DISH_KINDS)
        dishKind_->addItem(QString::fromUtf16(kind));
    dishKind_->setCurrentIndex(0);
    session_.markModified();
}

MainWindow::~MainWindow()
{
    // Nothing is served once the window goes: the server reads through the session's store.
    phoneView_->stop();
    // The kind box's line edit reports the end of editing when it loses the focus as the window's
    // children are destroyed; by then this window is gone, so its handlers must not run.
    if (dishKind_ && dishKind_->lineEdit())
        dishKind_->lineEdit()->disconnect(this);
}

void MainWindow::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QString::fromLatin1(objname::editor::Client));
    setCentralWidget(central);
    using platform::label;
    using platform::multiLineBox;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;

    QLabel* label1 = label(central, objname::editor::DishNameLabel, textField(&RecipeRecord::DishName).captionText(),
                           120, 120, 1332, 252);
    dishName_ = platform::textBox(central, objname::editor::DishName, 120, 480, 3372, 372);
    QLabel* label2 = label(central, objname::editor::DishKindLabel, QStringLiteral("料理の種類"), 120, 960, 1692, 252);
    dishKind_ = new QComboBox(central);
    dishKind_->setEditable(true);
    // The box matches typed text against its entries when editing ends (Enter, leaving the box)
    // and would choose the entry it equals. Typed text never chooses: these two handlers, one
    // connected before the box connects its own and one after, bracket that matching.
    auto* kindText = new QLineEdit(dishKind_);
    // Named like the box, so a reader names the text field inside it as well.
    kindText->setAccessibleName(QStringLiteral("料理の種類"));
    for (auto signal : {&QLineEdit::editingFinished, &QLineEdit::returnPressed})
        connect(kindText, signal, this, [this] { typedKindEnding_ = true; });
    dishKind_->setLineEdit(kindText);
    for (auto signal : {&QLineEdit::editingFinished, &QLineEdit::returnPressed})
        connect(kindText, signal, this, [this] { typedKindEnding_ = false; });
    dishKind_->setInsertPolicy(QComboBox::NoInsert);
    dishKind_->setCompleter(nullptr);
    dishKind_->setMaxVisibleItems(26);
    platform::place(dishKind_, objname::editor::DishKind, 120, 1200, 3372, 276);
    QLabel* label6 = label(central, objname::editor::Note1Label, textField(&RecipeRecord::Note1).captionText(), 3960,
                           120, 1452, 252);
    note1_ = multiLineBox(central, objname::editor::Note1, 3960, 360, 3852, 1332);
    QLabel* label3 = label(central, objname::editor::IngredientsLabel,
                           textField(&RecipeRecord::Ingredients).captionText(), 240, 1680, 1692, 252, centred);
    ingredients_ = multiLineBox(central, objname::editor::Ingredients, 120, 2040, 3612, 1932);
    QLabel* label4 = label(central, objname::editor::MethodLabel, textField(&RecipeRecord::Method).captionText(), 3720,
                           1800, 1572, 252, centred);
    method_ = multiLineBox(central, objname::editor::Method, 3960, 2040, 3852, 1932);
    QLabel* label7 = label(central, objname::editor::Note2Label, textField(&RecipeRecord::Note2).captionText(), 120,
                           4080, 1212, 252);
    note2_ = multiLineBox(central, objname::editor::Note2, 120, 4320, 3492, 1572);
    QLabel* label5 = label(central, objname::editor::NutrientsLabel, textField(&RecipeRecord::Nutrients).captionText(),
                           4440, 4080, 1812, 252, centred);
    nutrients_ = multiLineBox(central, objname::editor::Nutrients, 3720, 4320, 4092, 1572);
    // Each box is read by the label beside it.
    label1->setBuddy(dishName_);
    label2->setBuddy(dishKind_);
    label6->setBuddy(note1_);
    label3->setBuddy(ingredients_);
    label4->setBuddy(method_);
    label7->setBuddy(note2_);
    label5->setBuddy(nutrients_);

    platform::rule(central, objname::editor::PanelRule, Qt::Vertical, 7920, 0, 30, 6360);

    label(central, objname::editor::PageLabel, QStringLiteral("レコード番号"), 8040, 0, 1332, 252);
    page_ = label(central, objname::editor::Page, QString(), 8040, 360, 1332, 372);
    using objname::editor::NextButton;
    using objname::editor::PreviousButton;
    using objname::editor::StoreButton;
    auto* previous = platform::button(central, PreviousButton, QStringLiteral("<<"), 8040, 1200, 612, 372);
    auto* next = platform::button(central, NextButton, QStringLiteral(">>"), 8760, 1200, 612, 372);
    auto* store = platform::button(central, StoreButton, QStringLiteral("登録・変更"), 8160, 1920, 1212, 492);
    label(central, objname::editor::CreatedLabel, QStringLiteral("作成日"), 8040, 3840, 1332, 252);
    created_ = label(central, objname::editor::Created, QString(), 8040, 4200, 1452, 372);
    label(central, objname::editor::UpdatedLabel, QStringLiteral("最終更新日"), 8040, 4680, 1332, 252);
    updated_ = label(central, objname::editor::Updated, QString(), 8040, 5040, 1572, 252);

    previous->setAccessibleName(QStringLiteral("前のレシピ"));
    next->setAccessibleName(QStringLiteral("次のレシピ"));

    connect(previous, &QPushButton::clicked, records_, &RecordCommands::previous);
    connect(next, &QPushButton::clicked, records_, &RecordCommands::next);
    connect(store, &QPushButton::clicked, records_, &RecordCommands::storeAndRefresh);

    // Un-maximised, the window hides no control: the client area keeps at least the controls'
    // extent and the margin at their left and top.
    const QRect extent = central->childrenRect();
    central->setMinimumSize(extent.right() + 1 + platform::twipsToPixelsX(120, this),
                            extent.bottom() + 1 + platform::twipsToPixelsY(120, this));

    // The second note comes right after the first, before the three large boxes.
    platform::setTabChain(
        {dishName_, dishKind_, note1_, note2_, ingredients_, method_, nutrients_, previous, next, store});
}

void MainWindow::createMenus()
{
    using namespace objname::editor;
    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Each item runs one command: a member of receiver.
    auto item = [this](QMenu* m, const char* name, const QString& caption, auto* receiver, auto command,
                       const QKeySequence& shortcut = {}) {
        QAction* action = m->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, receiver, command);
        return action;
    };
    auto separator = [](QMenu* m, const char* name) { m->addSeparator()->setObjectName(QString::fromLatin1(name)); };
    FileCommands* f = files_;
    RecordCommands* r = records_;

    QMenu* file = menu(FileMenu, QStringLiteral("ファイル(&F)"));
    item(file, NewFile, QStringLiteral("新規作成(&N)"), f, &FileCommands::newFile, Qt::CTRL | Qt::Key_N);
    item(file, Open, QStringLiteral("ゼルモラを開く(&O)"), f, &FileCommands::open, Qt::Key_F5);
    separator(file, OpenSeparator);
    item(file, Save, QStringLiteral("ゼルモラの上書き保存(&S)"), f, &FileCommands::save);
    item(file, SaveAs, QStringLiteral("ゼルモラを名前を付けて保存(&A)"), f, &FileCommands::saveAs);
    item(file, CloseFile, QStringLiteral("ゼルモラを閉じる(&Q)"), f, &FileCommands::closeFile);
    separator(file, CloseSeparator);
    item(file, Option, QStringLiteral("オプション(&O)"), f, &FileCommands::showOption);
    separator(file, PrintSeparator);
    item(file, Print, QStringLiteral("印刷(&P)…"), printing_, &PrintCommands::print, Qt::CTRL | Qt::Key_P);
    item(file, PrintPreview, QStringLiteral("印刷プレビュー(&V)…"), printing_, &PrintCommands::preview);
    // After the print items, before the separator above 終了.
    item(file, ImportWeb, QStringLiteral("レシピの取り込み(&I)…"), importing_, &ImportCommand::importRecipes);
    phoneView_->setAction(
        item(file, PhoneView, QStringLiteral("スマートフォンで見る(&K)..."), phoneView_, &PhoneViewCommand::open));
    separator(file, ExitSeparator);
    item(file, Exit, QStringLiteral("終了(&X)"), f, &FileCommands::exit);

    QMenu* edit = menu(EditMenu, QStringLiteral("編集(&E)"));
    item(edit, Undo, QStringLiteral("元に戻す(&U)"), f, &FileCommands::undo, Qt::CTRL | Qt::Key_Z);
    separator(edit, UndoSeparator);
    item(edit, Cut, QStringLiteral("切り取り(&T)"), f, &FileCommands::cut, Qt::CTRL | Qt::Key_X);
    item(edit, Copy, QStringLiteral("コピー(&C)"), f, &FileCommands::copy, Qt::CTRL | Qt::Key_C);
    item(edit, Paste, QStringLiteral("貼り付け(&P)"), f, &FileCommands::paste, Qt::CTRL | Qt::Key_V);
    separator(edit, JumpSeparator);
    item(edit, Jump, QStringLiteral("ジャンプ(&G)"), r, &RecordCommands::Janp, Qt::Key_F4);

    QMenu* data = menu(DataMenu, QStringLiteral("データ(&Z)"));
    item(data, NewData, QStringLiteral("新規データ(&N)"), r, &RecordCommands::newData, Qt::Key_F2);
    item(data, Delete, QStringLiteral("削除(&D)"), r, &RecordCommands::deleteRecipe);
    separator(data, SearchSeparator);
    item(data, Search, QStringLiteral("検索(&S)"), r, &RecordCommands::search, Qt::CTRL | Qt::Key_S);
    separator(data, NextPreviousSeparator);
    item(data, Next, QStringLiteral("次(&X)"), r, &RecordCommands::next, Qt::Key_F7);
    item(data, Previous, QStringLiteral("前(&P)"), r, &RecordCommands::previous, Qt::Key_F6);
    separator(data, FullTextSeparator);
    item(data, FullTextSearch, QStringLiteral("全文検索(&F)…"), fullText_, &FullTextCommand::open,
         Qt::CTRL | Qt::Key_F);

    QMenu* help = menu(HelpMenu, QStringLiteral("ヘルプ(&H)"));
    item(help, Contents, QStringLiteral("目次(&M)"), f, &FileCommands::showHelp);
    separator(help, AboutSeparator);
    item(help, About, QStringLiteral("バーション情報...(&A)"), f, &FileCommands::showAbout);
}

void MainWindow::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::fromLatin1(objname::editor::StatusBar));
    bar->setSizeGripEnabled(false);
    bar->setMinimumHeight(platform::twipsToPixelsY(408, this));
    auto panel = [bar](const char* name) {
        auto* p = new QLabel(bar);
        p->setObjectName(QString::fromLatin1(name));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        return p;
    };
    datePanel_ = panel(objname::editor::DatePanel);
    timePanel_ = panel(objname::editor::TimePanel);
    pathPanel_ = panel(objname::editor::PathPanel);
    platform::setQuietName(datePanel_, QStringLiteral("日付"));
    platform::setQuietName(timePanel_, QStringLiteral("時刻"));
    pathPanel_->setMinimumWidth(platform::twipsToPixelsX(3528, this));
    bar->addWidget(datePanel_);
    bar->addWidget(timePanel_);
    bar->addWidget(pathPanel_, 1);
}

void MainWindow::trackChanges()
{
    for (QPlainTextEdit* box : {note1_, note2_, ingredients_, method_, nutrients_})
        connect(box, &QPlainTextEdit::textChanged, this, [this] { session_.markModified(); });
    connect(dishName_, &QLineEdit::textChanged, this, [this] { session_.markModified(); });
    // A choice from the list (by the user or from code) is an edit; typed text chooses no entry.
    auto choose = [this](int index) {
        if (typedKindEnding_)
            return;
        kindIndex_ = index;
        session_.markModified();
    };
    connect(dishKind_, &QComboBox::currentIndexChanged, this, choose);
    connect(dishKind_, &QComboBox::activated, this, choose);
    connect(dishKind_->lineEdit(), &QLineEdit::textEdited, this, [this] { kindIndex_ = -1; });
    // The edit items reached by the keyboard act on the selection as the mouse route does.
    new SelectionKeeper(dishName_);
    new SelectionKeeper(dishKind_->lineEdit(), dishKind_);
}

QLocale MainWindow::displayLocale(const QLocale& system)
{
    return system.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan) : system;
}

QString MainWindow::clockDateText(const QDateTime& now, const QLocale& locale)
{
    return locale.toString(now.date(), QLocale::ShortFormat);
}

QString MainWindow::clockTimeText(const QDateTime& now, const QLocale& locale)
{
    // The time form must give hours, minutes and seconds with colons; a locale whose long
    // form does not (Japanese writes 時 and 分) falls back to the plain digits.
    QString format = locale.timeFormat(QLocale::LongFormat);
    if (format.count(QLatin1Char(':')) < 2)
        format = QStringLiteral("H:mm:ss");
    const QString t = locale.toString(now.time(), format);
    const qsizetype p1 = t.indexOf(QLatin1Char(':'));
    const qsizetype p2 = p1 < 0 ? -1 : t.indexOf(QLatin1Char(':'), p1 + 1);
    return p2 < 0 ? t : t.left(p2);
}

void MainWindow::tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = displayLocale(QLocale::system());
    platform::setQuietText(datePanel_, clockDateText(now, locale));
    platform::setQuietText(timePanel_, clockTimeText(now, locale));
}

void MainWindow::showRecipe(const RecipeRecord& rec)
{
    // A one-line box shows a loaded text from its start, not scrolled to its end.
    dishName_->setText(zelmora::shownText(rec.DishName));
    dishName_->setCursorPosition(0);
    note1_->setPlainText(zelmora::shownText(rec.Note1));
    // A kind outside the list shows an empty box and chooses no entry.
    const int kind = rec.DishKind >= 0 && rec.DishKind < dishKind_->count() ? rec.DishKind : -1;
    dishKind_->setCurrentIndex(kind);
    dishKind_->setEditText(kind >= 0 ? dishKind_->itemText(kind) : QString());
    dishKind_->lineEdit()->setCursorPosition(0);
    kindIndex_ = kind;
    ingredients_->setPlainText(zelmora::shownText(rec.Ingredients));
    method_->setPlainText(zelmora::shownText(rec.Method));
    nutrients_->setPlainText(zelmora::shownText(rec.Nutrients));
    note2_->setPlainText(zelmora::shownText(rec.Note2));
}

RecipeRecord MainWindow::recipeOnScreen() const
{
    RecipeRecord rec;
    rec.DishName = zelmora::storedText(dishName_->text());
    rec.Note1 = zelmora::storedText(note1_->toPlainText());
    rec.DishKind = qint16(kindIndex_);
    rec.Ingredients = zelmora::storedText(ingredients_->toPlainText());
    rec.Method = zelmora::storedText(method_->toPlainText());
    rec.Nutrients = zelmora::storedText(nutrients_->toPlainText());
    rec.Note2 = zelmora::storedText(note2_->toPlainText());
    return rec;
}

void MainWindow::showLabels(int current, int count, double createdOn, double updatedOn)
{
    platform::setCaptionedText(page_, QStringLiteral("レコード番号"), QStringLiteral("%1/%2").arg(current).arg(count));
    platform::setCaptionedText(created_, QStringLiteral("作成日"), shortDate(createdOn));
    platform::setCaptionedText(updated_, QStringLiteral("最終更新日"), shortDate(updatedOn));
}

QString MainWindow::dishNameText() const
{
    return dishName_->text();
}

void MainWindow::focusDishName()
{
    dishName_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!session_.maybeSave()) {
        event->ignore();
        return;
    }
    event->accept();
    // The editor ends with its main window: no list or Option window keeps running alone.
    endProgram();
}

void MainWindow::endProgram()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
    QApplication::quit();
}
