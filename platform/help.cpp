#include "platform/help.h"

#include "platform/messagebox.h"
#include "platform/objectnames.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace platform
{
namespace
{
struct HelpState {
    QString path;
    QString title;
    HelpHook hook;
    QPointer<HelpViewer> viewer;
    bool keyInstalled = false;
};

HelpState& state()
{
    static HelpState s;
    return s;
}

// F1 anywhere: the key is taken before any window or control sees it.
class HelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat())
            return false;
        QWidget* parent = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : nullptr;
        showHelp(parent ? parent : QApplication::activeWindow());
        return true;
    }
};
} // namespace

void setHelpFile(const QString& path, const QString& title)
{
    HelpState& s = state();
    if (!s.keyInstalled && qApp) {
        qApp->installEventFilter(new HelpKey(qApp));
        s.keyInstalled = true;
    }
    s.path = path;
    s.title = title;
}

QString helpFile()
{
    return state().path;
}

void setHelpHook(HelpHook h)
{
    state().hook = std::move(h);
}

bool showHelp(QWidget* parent)
{
    HelpState& s = state();
    const QFileInfo file(s.path);
    if (s.path.isEmpty() || !file.isFile() || !file.isReadable()) {
        const QString name = s.path.isEmpty() ? QString() : file.fileName();
        platform::messageBox(QStringLiteral("ヘルプ ファイル「%1」が見つかりません。\n%2")
                                 .arg(name, QDir::toNativeSeparators(file.absoluteFilePath())),
                             Exclamation, s.title, parent);
        return false;
    }
    if (s.hook) {
        s.hook(file.absoluteFilePath());
        return true;
    }
    if (!s.viewer)
        s.viewer = new HelpViewer(s.title);
    HelpViewer* viewer = s.viewer;
    // Over a modal dialog the viewer must be modal itself to be usable; otherwise it
    // stays beside the program's windows.
    QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted =
        !modal ? Qt::NonModal : (modal == viewer ? viewer->windowModality() : Qt::ApplicationModal);
    if (viewer->windowModality() != wanted) {
        viewer->hide();
        viewer->setWindowModality(wanted);
    }
    viewer->showContents(file.absoluteFilePath());
    viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

HelpViewer::HelpViewer(const QString& title) : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this))
{
    setObjectName(QString::fromLatin1(objname::HelpViewer));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title + QStringLiteral(" ヘルプ"));
    browser_->setObjectName(QString::fromLatin1(objname::help::Browser));
    // Only the help file's own pages; nothing is handed to other programs.
    browser_->setOpenExternalLinks(false);

    auto* contents = new QPushButton(QStringLiteral("目次"), this);
    contents->setObjectName(QString::fromLatin1(objname::help::Contents));
    auto* back = new QPushButton(QStringLiteral("戻る"), this);
    back->setObjectName(QString::fromLatin1(objname::help::Back));
    auto* forward = new QPushButton(QStringLiteral("進む"), this);
    forward->setObjectName(QString::fromLatin1(objname::help::Forward));
    for (QPushButton* b : {contents, back, forward})
        b->setAutoDefault(false);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] { showContents(browser_->source().toLocalFile()); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(640, 720);
}

void HelpViewer::showContents(const QString& path)
{
    QUrl url = QUrl::fromLocalFile(path);
    // The file is HTML whatever its name; the contents page is its top.
    browser_->setSource(url, QTextDocument::HtmlResource);
    browser_->verticalScrollBar()->setValue(0);
    browser_->horizontalScrollBar()->setValue(0);
}

} // namespace platform
