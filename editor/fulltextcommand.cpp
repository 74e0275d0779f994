#include "editor/fulltextcommand.h"

#include "dialogs/fulltextwindow.h"
#include "editor/session.h"

#include <QWidget>

FullTextCommand::FullTextCommand(EditorSession& session)
    : QObject(session.window()), session_(session), store_(session.store())
{
}

void FullTextCommand::open()
{
    if (session_.refuseWithoutFile())
        return;
    if (!searchWindow_) {
        FullTextCalls calls;
        calls.source = [this]() -> std::optional<FullTextSource> {
            if (!store_.isOpen())
                return std::nullopt;
            return FullTextSource{store_.OpenFilePath(), store_.RecordCount()};
        };
        // The file closed since the search began: the message of a command without a file.
        calls.noFile = [this] { session_.refuseWithoutFile(); };
        calls.readFailed = [this] { store_.ReportReadFailure(); };
        // A pick leaves the recipe on screen as paging does: stored first when it was edited.
        calls.pick = [this](int n) {
            if (session_.refuseWithoutFile() || !session_.StoreCurrent())
                return;
            session_.GetRecord(n);
        };
        searchWindow_ = new FullTextWindow(session_.window(), std::move(calls));
    }
    searchWindow_->show();
    searchWindow_->raise();
    searchWindow_->activateWindow();
    searchWindow_->focusQuery();
}
