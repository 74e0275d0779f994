#include "editor/phoneviewcommand.h"

#include "dialogs/phoneviewwindow.h"
#include "editor/session.h"
#include "phoneview/recipe_server.h"
#include "platform/messagebox.h"

#include <QAction>
#include <QWidget>
#include <cerrno>

namespace
{

const QString kTitle = QStringLiteral("スマートフォンで見る");

// Why the server did not start, in the editor's words: the file could not be read (the error
// names its path), or the address and port could not be bound (the error names the address).
QString startFailureText(const zelmora::Error& error, const QString& address)
{
    if (!error.path.isEmpty() || error.code != zelmora::Error::Code::OpenFailed)
        return QStringLiteral("レシピファイルを読めないため、スマートフォンで見られるようにできませんでした。");
    const QString where = error.detail.isEmpty() ? address : error.detail;
    QString why;
    switch (error.systemError) {
    case EADDRINUSE:
        why = QStringLiteral("ポートはほかのプログラムが使っています。");
        break;
    case EADDRNOTAVAIL:
        why = QStringLiteral(
            "このコンピューターにはいま、このアドレスがありません。ネットワークにつながっているか確かめてください。");
        break;
    case EACCES:
        why = QStringLiteral("このポートを使う権限がありません。");
        break;
    default:
        why = QStringLiteral("ポートを使えませんでした。");
        break;
    }
    return QStringLiteral("%1 で待ち受けを始められませんでした。%2").arg(where, why);
}

} // namespace

PhoneViewCommand::PhoneViewCommand(EditorSession& session)
    : QObject(session.window()), session_(session), store_(session.store()),
      server_(std::make_unique<phoneview::RecipeServer>())
{
    store_.setFileChangeHandler([this] { fileChanged(); });
}

PhoneViewCommand::~PhoneViewCommand()
{
    store_.setFileChangeHandler({});
    stop();
}

PhoneViewWindow* PhoneViewCommand::window() const
{
    return window_;
}

void PhoneViewCommand::setAction(QAction* action)
{
    action_ = action;
    action_->setEnabled(store_.isOpen());
}

void PhoneViewCommand::open()
{
    if (session_.refuseWithoutFile())
        return;
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    const QString address = phoneview::localNetworkAddress();
    if (address.isEmpty()) {
        platform::messageBox(QStringLiteral("このコンピューターはネットワークにつながっていないため、スマートフォンや"
                                            "タブレットから読めるアドレスがありません。Wi-Fi か有線のネットワークに"
                                            "つないでから、もう一度お試しください。"),
                             platform::Exclamation, kTitle, session_.window());
        return;
    }
    phoneview::ServeOptions options;
    options.address = address;
    options.port = 0;
    options.changes = &store_.changes();
    const QString path = store_.OpenFilePath();
    zelmora::Error error;
    if (!server_->start(path, options, &error)) {
        platform::messageBox(startFailureText(error, address), platform::Exclamation, kTitle, session_.window());
        return;
    }
    servedPath_ = path;
    window_ = new PhoneViewWindow(session_.window(), server_->listenAddress(), server_->pageAddress());
    connect(window_, &PhoneViewWindow::closed, this, [this] { server_->stop(); });
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PhoneViewCommand::stop()
{
    server_->stop();
    if (window_)
        window_->close();
}

void PhoneViewCommand::fileChanged()
{
    if (action_)
        action_->setEnabled(store_.isOpen());
    if (server_->isRunning() && (!store_.isOpen() || store_.OpenFilePath() != servedPath_))
        stop();
    else if (window_ && !server_->isRunning())
        window_->close();
}
