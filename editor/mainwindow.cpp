#include "mainwindow.h"

#include "accessibility.h"
#include "commondialog.h"
#include "dish_kinds.h"
#include "form4.h"
#include "help.h"
#include "icons.h"
#include "messagebox.h"
#include "messages.h"
#include "oledate.h"
#include "selectionkeeper.h"
#include "taborder.h"
#include "twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <limits>

using zelmora::RecipeRecord;

namespace
{

QString shortDate(double oleDate)
{
    return QLocale::system().toString(zelmora::fromOleDate(oleDate).date(), QLocale::ShortFormat);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), commonDialog_(new platform::CommonDialog(this)),
      store_(this, commonDialog_, [this](const QString& path) { pathPanel_->setText(path); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelmora"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Editor));
    createControls();
    createMenus();
    createStatusBar();
    trackChanges();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(60000);
    connect(timer1_, &QTimer::timeout, this, &MainWindow::tick);
    timer1_->start();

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
        combo1_->addItem(QString::fromUtf16(kind));
    combo1_->setCurrentIndex(0);
    modified_ = true;
}

MainWindow::~MainWindow()
{
    delete form4_.data();
}

void MainWindow::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("client"));
    setCentralWidget(central);
    auto place = [this](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(platform::twipsRect(l, t, wd, h, this));
    };
    auto label = [&](const char* name, const QString& text, int l, int t, int wd, int h,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
        auto* lbl = new QLabel(text, central);
        lbl->setAlignment(align);
        place(lbl, name, l, t, wd, h);
        return lbl;
    };
    auto textBox = [&](const char* name, int l, int t, int wd, int h) {
        auto* box = new QPlainTextEdit(central);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
        place(box, name, l, t, wd, h);
        return box;
    };
    auto button = [&](const char* name, const QString& text, int l, int t, int wd, int h) {
        auto* b = new QPushButton(text, central);
        b->setAutoDefault(false);
        place(b, name, l, t, wd, h);
        return b;
    };
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;

    QLabel* label1 = label("Label1", QStringLiteral("料理名"), 120, 120, 1332, 252);
    text1_ = new QLineEdit(central);
    text1_->setMaxLength(std::numeric_limits<int>::max());
    place(text1_, "Text1", 120, 480, 3372, 372);
    QLabel* label2 = label("Label2", QStringLiteral("料理の種類"), 120, 960, 1692, 252);
    combo1_ = new QComboBox(central);
    combo1_->setEditable(true);
    // The box matches typed text against its entries when editing ends (Enter, leaving the box)
    // and would choose the entry it equals. Typed text never chooses: these two handlers, one
    // connected before the box connects its own and one after, bracket that matching.
    auto* kindText = new QLineEdit(combo1_);
    for (auto signal : {&QLineEdit::editingFinished, &QLineEdit::returnPressed})
        connect(kindText, signal, this, [this] { typedKindEnding_ = true; });
    combo1_->setLineEdit(kindText);
    for (auto signal : {&QLineEdit::editingFinished, &QLineEdit::returnPressed})
        connect(kindText, signal, this, [this] { typedKindEnding_ = false; });
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->setCompleter(nullptr);
    combo1_->setMaxVisibleItems(26);
    place(combo1_, "Combo1", 120, 1200, 3372, 276);
    QLabel* label6 = label("Label6", QStringLiteral("備考１"), 3960, 120, 1452, 252);
    text2_ = textBox("Text2", 3960, 360, 3852, 1332);
    QLabel* label3 = label("Label3", QStringLiteral("材料・分量"), 240, 1680, 1692, 252, centred);
    text4_ = textBox("Text4", 120, 2040, 3612, 1932);
    QLabel* label4 = label("Label4", QStringLiteral("作り方"), 3720, 1800, 1572, 252, centred);
    text5_ = textBox("Text5", 3960, 2040, 3852, 1932);
    QLabel* label7 = label("Label7", QStringLiteral("備考２"), 120, 4080, 1212, 252);
    text3_ = textBox("Text3", 120, 4320, 3492, 1572);
    QLabel* label5 = label("Label5", QStringLiteral("栄養素"), 4440, 4080, 1812, 252, centred);
    text6_ = textBox("Text6", 3720, 4320, 4092, 1572);
    // Each box is read by the label beside it.
    label1->setBuddy(text1_);
    label2->setBuddy(combo1_);
    label6->setBuddy(text2_);
    label3->setBuddy(text4_);
    label4->setBuddy(text5_);
    label7->setBuddy(text3_);
    label5->setBuddy(text6_);

    auto* line = new QFrame(central);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, "Line1", 7920, 0, 30, 6360);

    label("Label9", QStringLiteral("レコード番号"), 8040, 0, 1332, 252);
    lblPage_ = label("lblPage", QString(), 8040, 360, 1332, 372);
    auto* command1 = button("Command1", QStringLiteral("<<"), 8040, 1200, 612, 372);
    auto* command2 = button("Command2", QStringLiteral(">>"), 8760, 1200, 612, 372);
    auto* command3 = button("Command3", QStringLiteral("登録・変更"), 8160, 1920, 1212, 492);
    label("Label8", QStringLiteral("作成日"), 8040, 3840, 1332, 252);
    lblCreated_ = label("lblCreated", QString(), 8040, 4200, 1452, 372);
    label("Label10", QStringLiteral("最終更新日"), 8040, 4680, 1332, 252);
    lblModified_ = label("lblModified", QString(), 8040, 5040, 1572, 252);

    command1->setAccessibleName(QStringLiteral("前のレシピ"));
    command2->setAccessibleName(QStringLiteral("次のレシピ"));

    connect(command1, &QPushButton::clicked, this, &MainWindow::previous);
    connect(command2, &QPushButton::clicked, this, &MainWindow::next);
    connect(command3, &QPushButton::clicked, this, &MainWindow::storeAndRefresh);

    // 備考２ comes right after 備考１, before the three large boxes.
    platform::setTabChain({text1_, combo1_, text2_, text3_, text4_, text5_, text6_, command1, command2, command3});
}

QAction* MainWindow::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void MainWindow::addSeparator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

void MainWindow::createMenus()
{
    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu* file = menu("mnu1", QStringLiteral("ファイル(&F)"));
    connect(addItem(file, "sab100", QStringLiteral("新規作成(&N)"), Qt::CTRL | Qt::Key_N), &QAction::triggered, this,
            &MainWindow::newFile);
    connect(addItem(file, "sab6", QStringLiteral("ゼルモラを開く(&O)"), Qt::Key_F5), &QAction::triggered, this,
            &MainWindow::openFile);
    addSeparator(file, "sen1");
    connect(addItem(file, "sab3", QStringLiteral("ゼルモラの上書き保存(&S)")), &QAction::triggered, this,
            &MainWindow::save);
    connect(addItem(file, "sab4", QStringLiteral("ゼルモラを名前を付けて保存(&A)")), &QAction::triggered, this,
            &MainWindow::saveAs);
    connect(addItem(file, "sab7", QStringLiteral("ゼルモラを閉じる(&Q)")), &QAction::triggered, this,
            &MainWindow::closeFile);
    addSeparator(file, "san2");
    connect(addItem(file, "mnu500", QStringLiteral("オプション(&O)")), &QAction::triggered, this,
            &MainWindow::showOption);
    addSeparator(file, "senPrint");
    connect(addItem(file, "sabPrint", QStringLiteral("印刷(&P)…"), Qt::CTRL | Qt::Key_P), &QAction::triggered, this,
            &MainWindow::printRecipe);
    connect(addItem(file, "sabPrintPreview", QStringLiteral("印刷プレビュー(&V)…")), &QAction::triggered, this,
            &MainWindow::previewRecipe);
    // After the print items, before the separator above 終了.
    connect(addItem(file, "mnuImportWeb", QStringLiteral("レシピの取り込み(&I)…")), &QAction::triggered, this,
            &MainWindow::importRecipes);
    addSeparator(file, "senx");
    connect(addItem(file, "sab5", QStringLiteral("終了(&X)")), &QAction::triggered, this, &MainWindow::exitProgram);

    QMenu* edit = menu("mnu2", QStringLiteral("編集(&E)"));
    connect(addItem(edit, "sab10", QStringLiteral("元に戻す(&U)"), Qt::CTRL | Qt::Key_Z), &QAction::triggered, this,
            &MainWindow::undo);
    addSeparator(edit, "sen4");
    connect(addItem(edit, "sab11", QStringLiteral("切り取り(&T)"), Qt::CTRL | Qt::Key_X), &QAction::triggered, this,
            &MainWindow::cut);
    connect(addItem(edit, "sab12", QStringLiteral("コピー(&C)"), Qt::CTRL | Qt::Key_C), &QAction::triggered, this,
            &MainWindow::copy);
    connect(addItem(edit, "sab13", QStringLiteral("貼り付け(&P)"), Qt::CTRL | Qt::Key_V), &QAction::triggered, this,
            &MainWindow::paste);
    addSeparator(edit, "sen5");
    connect(addItem(edit, "sab15", QStringLiteral("ジャンプ(&G)"), Qt::Key_F4), &QAction::triggered, this,
            &MainWindow::Janp);

    QMenu* data = menu("mnu3", QStringLiteral("データ(&Z)"));
    connect(addItem(data, "sab20", QStringLiteral("新規データ(&N)"), Qt::Key_F2), &QAction::triggered, this,
            &MainWindow::newData);
    connect(addItem(data, "sab21", QStringLiteral("削除(&D)")), &QAction::triggered, this, &MainWindow::deleteRecipe);
    addSeparator(data, "sen6");
    connect(addItem(data, "sab26", QStringLiteral("検索(&S)"), Qt::CTRL | Qt::Key_S), &QAction::triggered, this,
            &MainWindow::search);
    addSeparator(data, "sen7");
    connect(addItem(data, "sab23", QStringLiteral("次(&X)"), Qt::Key_F7), &QAction::triggered, this, &MainWindow::next);
    connect(addItem(data, "sab25", QStringLiteral("前(&P)"), Qt::Key_F6), &QAction::triggered, this,
            &MainWindow::previous);
    addSeparator(data, "sen8");
    connect(addItem(data, "sab27", QStringLiteral("全文検索(&F)…"), Qt::CTRL | Qt::Key_F), &QAction::triggered, this,
            &MainWindow::fullTextSearch);

    QMenu* help = menu("mnu4", QStringLiteral("ヘルプ(&H)"));
    connect(addItem(help, "mokuzi", QStringLiteral("目次(&M)")), &QAction::triggered, this, &MainWindow::showHelp);
    addSeparator(help, "san");
    connect(addItem(help, "sena", QStringLiteral("バーション情報...(&A)")), &QAction::triggered, this,
            &MainWindow::showAbout);
}

void MainWindow::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setMinimumHeight(platform::twipsToPixelsY(408, this));
    auto panel = [bar](const char* name) {
        auto* p = new QLabel(bar);
        p->setObjectName(QString::fromLatin1(name));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        return p;
    };
    datePanel_ = panel("Panel1");
    timePanel_ = panel("Panel2");
    pathPanel_ = panel("Panel3");
    platform::setQuietName(datePanel_, QStringLiteral("日付"));
    platform::setQuietName(timePanel_, QStringLiteral("時刻"));
    pathPanel_->setMinimumWidth(platform::twipsToPixelsX(3528, this));
    bar->addWidget(datePanel_);
    bar->addWidget(timePanel_);
    bar->addWidget(pathPanel_, 1);
}

void MainWindow::trackChanges()
{
    for (QPlainTextEdit* box : {text2_, text3_, text4_, text5_, text6_})
        connect(box, &QPlainTextEdit::textChanged, this, &MainWindow::markModified);
    connect(text1_, &QLineEdit::textChanged, this, &MainWindow::markModified);
    // A choice from the list (by the user or from code) is an edit; typed text chooses no entry.
    auto choose = [this](int index) {
        if (typedKindEnding_)
            return;
        kindIndex_ = index;
        markModified();
    };
    connect(combo1_, &QComboBox::currentIndexChanged, this, choose);
    connect(combo1_, &QComboBox::activated, this, choose);
    connect(combo1_->lineEdit(), &QLineEdit::textEdited, this, [this] { kindIndex_ = -1; });
    // The edit items reached by the keyboard act on the selection as the mouse route does.
    new SelectionKeeper(text1_);
    new SelectionKeeper(combo1_->lineEdit(), combo1_);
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
    platform::setQuietText(datePanel_, clockDateText(now, QLocale::system()));
    platform::setQuietText(timePanel_, clockTimeText(now, QLocale::system()));
}

void MainWindow::showRecord(const RecipeRecord& rec)
{
    // A one-line box shows a loaded text from its start, not scrolled to its end.
    text1_->setText(zelmora::shownText(rec.DishName));
    text1_->setCursorPosition(0);
    text2_->setPlainText(zelmora::shownText(rec.Note1));
    // A kind outside the list shows an empty box and chooses no entry.
    const int kind = rec.DishKind >= 0 && rec.DishKind < combo1_->count() ? rec.DishKind : -1;
    combo1_->setCurrentIndex(kind);
    combo1_->setEditText(kind >= 0 ? combo1_->itemText(kind) : QString());
    combo1_->lineEdit()->setCursorPosition(0);
    kindIndex_ = kind;
    text4_->setPlainText(zelmora::shownText(rec.Ingredients));
    text5_->setPlainText(zelmora::shownText(rec.Method));
    text6_->setPlainText(zelmora::shownText(rec.Nutrients));
    text3_->setPlainText(zelmora::shownText(rec.Note2));
    createdOn_ = rec.CreatedOn;
    updatedOn_ = rec.UpdatedOn;
}

RecipeRecord MainWindow::recordFromScreen() const
{
    RecipeRecord rec;
    rec.DishName = zelmora::storedText(text1_->text());
    rec.Note1 = zelmora::storedText(text2_->toPlainText());
    rec.DishKind = qint16(kindIndex_);
    rec.Ingredients = zelmora::storedText(text4_->toPlainText());
    rec.Method = zelmora::storedText(text5_->toPlainText());
    rec.Nutrients = zelmora::storedText(text6_->toPlainText());
    rec.Note2 = zelmora::storedText(text3_->toPlainText());
    rec.CreatedOn = createdOn_;
    rec.UpdatedOn = updatedOn_;
    return rec;
}

void MainWindow::ClearFields()
{
    RecipeRecord blank;
    blank.CreatedOn = blank.UpdatedOn = zelmora::oleNow();
    showRecord(blank);
    modified_ = false;
}

void MainWindow::RefreshLabels()
{
    platform::setCaptionedText(lblPage_, QStringLiteral("レコード番号"),
                               QStringLiteral("%1/%2").arg(currentRecord_).arg(store_.RecordCount()));
    platform::setCaptionedText(lblCreated_, QStringLiteral("作成日"), shortDate(createdOn_));
    platform::setCaptionedText(lblModified_, QStringLiteral("最終更新日"), shortDate(updatedOn_));
}

bool MainWindow::StoreCurrent()
{
    if (!modified_)
        return true;
    const double before = updatedOn_;
    updatedOn_ = zelmora::oleNow();
    if (!store_.WriteRecord(currentRecord_, recordFromScreen())) {
        // Keep the edit on screen so it is not lost by the move that would follow.
        updatedOn_ = before;
        // A file closed against further writes takes nothing more from this screen.
        if (!store_.isOpen())
            currentRecord_ = 0;
        return false;
    }
    modified_ = false;
    return true;
}

void MainWindow::GetRecord(int num)
{
    const int count = store_.RecordCount();
    int n = num;
    if (n > count)
        n = count;
    else if (n < 1)
        n = 1;
    currentRecord_ = n;
    if (count == 0) {
        ClearFields();
        RefreshLabels();
        return;
    }
    RecipeRecord rec;
    store_.ReadRecord(n, rec);
    showRecord(rec);
    RefreshLabels();
    modified_ = false;
}

void MainWindow::MoveBy(int delta)
{
    if (!StoreCurrent())
        return;
    const int count = store_.RecordCount();
    int a = currentRecord_ + delta;
    if (a < 1)
        a = count;
    else if (a > count)
        a = 1;
    GetRecord(a);
}

bool MainWindow::refuseAtLimit()
{
    if (store_.RecordCount() < zelmora::MAX_RECORDS)
        return false;
    platform::messageBox(msg::Full, platform::Exclamation, msg::Title, this);
    return true;
}

bool MainWindow::refuseWithoutRecipe(const QString& message)
{
    if (currentRecord_ != 0)
        return false;
    platform::messageBox(message, platform::Exclamation, msg::Title, this);
    return true;
}

void MainWindow::previous()
{
    if (refuseWithoutRecipe(msg::NoFileShort))
        return;
    MoveBy(-1);
    text1_->setFocus();
}

void MainWindow::next()
{
    if (refuseWithoutRecipe(msg::NoFile))
        return;
    MoveBy(+1);
    text1_->setFocus();
}

void MainWindow::storeAndRefresh()
{
    if (refuseWithoutRecipe(msg::NoFile))
        return;
    MoveBy(0);
    RefreshLabels();
}

void MainWindow::openFile()
{
    // A cancelled dialog changes nothing; otherwise recipe 1 of whatever is now open.
    if (store_.OpenRecipeFile())
        GetRecord(1);
}

void MainWindow::openFileNamed(const QString& path)
{
    store_.OpenRecipeFileNamed(path);
    GetRecord(1);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!exitAsked_) {
        exitAsked_ = true;
        ExitQuestion();
    }
    event->accept();
    // The editor ends with its main window: no list or Option window keeps running alone.
    endProgram();
}
