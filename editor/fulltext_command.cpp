// The データ menu's full-text search: the search window and what a pick in it does.
#include "mainwindow.h"

#include "fulltextwindow.h"
#include "messagebox.h"
#include "messages.h"

void MainWindow::fullTextSearch()
{
    if (refuseWithoutFile())
        return;
    if (!fullText_) {
        FullTextCalls calls;
        calls.source = [this]() -> std::optional<FullTextSource> {
            if (!store_.isOpen())
                return std::nullopt;
            return FullTextSource{store_.file().path(), store_.RecordCount()};
        };
        calls.noFile = [this] { platform::messageBox(msg::NoFile, platform::Exclamation, msg::Title, this); };
        calls.readFailed = [this] { platform::messageBox(msg::ReadFailed, platform::OkOnly, msg::Title, this); };
        // A pick leaves the recipe on screen as paging does: stored first when it was edited.
        calls.pick = [this](int n) {
            if (refuseWithoutFile() || !StoreCurrent())
                return;
            GetRecord(n);
        };
        fullText_ = new FullTextWindow(this, std::move(calls));
    }
    fullText_->show();
    fullText_->raise();
    fullText_->activateWindow();
    fullText_->focusQuery();
}
