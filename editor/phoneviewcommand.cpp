#include "editor/phoneviewcommand.h"

#include "dialogs/phoneviewwindow.h"
#include "editor/messages.h"
#include "editor/session.h"
#include "phoneview/recipe_server.h"
#include "platform/messagebox.h"

#include <QAction>
#include <QWidget>

namespace
{

const QString kTitle = QStringLiteral("スマートフォンで見る");

// Why the server did not start, in the editor's words.
QString startFailureText(const zelmora::Error& error, const QString& address)
{
    using Code = zelmora::Error::Code;
    switch (error.code) {
    case Code::OpenFailed:
    case Code::ReadFailed:
    case Code::BadContent:
    case Code::Unfinished:
        return msg::ReadFailed;
    default:
        return QStringLiteral("%1 で待ち受けを始められませんでした。ポートを使えません。").arg(address);
    }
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
    options.writeLock = &store_.writeLock();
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
