#include "editor/fulltextcommand.h"

#include "dialogs/fulltextwindow.h"
#include "editor/mainwindow.h"
#include "editor/recordcommands.h"

FullTextCommand::FullTextCommand(MainWindow& window) : QObject(&window), window_(window), store_(window.store()) {}

void FullTextCommand::open()
{
    RecordCommands& records = window_.records();
    if (records.refuseWithoutFile())
        return;
    if (!searchWindow_) {
        FullTextCalls calls;
        calls.source = [this]() -> std::optional<FullTextSource> {
            if (!store_.isOpen())
                return std::nullopt;
            return FullTextSource{store_.OpenFilePath(), store_.RecordCount()};
        };
        // The file closed since the search began: the message of a command without a file.
        calls.noFile = [&records] { records.refuseWithoutFile(); };
        calls.readFailed = [this] { store_.ReportReadFailure(); };
        // A pick leaves the recipe on screen as paging does: stored first when it was edited.
        calls.pick = [this, &records](int n) {
            if (records.refuseWithoutFile() || !window_.StoreCurrent())
                return;
            window_.GetRecord(n);
        };
        searchWindow_ = new FullTextWindow(&window_, std::move(calls));
    }
    searchWindow_->show();
    searchWindow_->raise();
    searchWindow_->activateWindow();
    searchWindow_->focusQuery();
}
