#include "editor/recipestore.h"

#include "editor/messages.h"
#include "platform/commondialog.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QDir>
#include <mutex>

using zelmora::Error;

namespace
{

// The wait cursor over all of the program's windows while it lives.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (active_)
            QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

} // namespace

RecipeStore::RecipeStore(QWidget* window, platform::CommonDialog* dialog, std::function<void(const QString&)> showPath)
    : window_(window), dialog_(dialog), showPath_(std::move(showPath))
{
}

bool RecipeStore::ReadRecord(int n, zelmora::RecipeRecord& rec)
{
    if (file_.readRecord(n, rec))
        return true;
    ReportReadFailure();
    return false;
}

void RecipeStore::ReportReadFailure()
{
    platform::messageBox(msg::ReadFailed, platform::OkOnly, msg::Title, window_);
}

void RecipeStore::fileChanged()
{
    if (fileChanged_)
        fileChanged_();
}

void RecipeStore::reportWriteFailure(const Error& e)
{
    if (e.code == Error::Code::Foreign) {
        platform::messageBox(msg::Foreign.arg(e.path, QStringLiteral("変更を保存しませんでした")),
                             platform::Exclamation, msg::Title, window_);
        return;
    }
    const QString& text = e.code == Error::Code::Full     ? msg::Full
                          : e.code == Error::Code::Closed ? msg::Closed
                                                          : msg::WriteFailed;
    platform::messageBox(text, platform::Exclamation, msg::Title, window_);
    // A write that could not be undone closed the file.
    if (!file_.isOpen())
        fileChanged();
}

bool RecipeStore::WriteRecord(int n, const zelmora::RecipeRecord& rec)
{
    Error error;
    std::unique_lock changing(changes_);
    if (!file_.writeRecord(n, rec, nullptr, &error)) {
        changing.unlock();
        reportWriteFailure(error);
        return false;
    }
    return true;
}

bool RecipeStore::DeleteRecord(int n)
{
    WaitCursor wait;
    Error error;
    std::unique_lock changing(changes_);
    if (file_.deleteRecord(n, &error))
        return true;
    changing.unlock();
    wait.release();
    reportWriteFailure(error);
    return false;
}

bool RecipeStore::AppendRecord(const zelmora::RecipeRecord& rec)
{
    Error error;
    std::unique_lock changing(changes_);
    if (file_.writeRecord(file_.recordCount() + 1, rec, nullptr, &error))
        return true;
    changing.unlock();
    reportWriteFailure(error);
    return false;
}

bool RecipeStore::ReadDishNames(const std::function<void(int, const QString&)>& each)
{
    if (file_.forEachDishName(1, file_.recordCount(), each))
        return true;
    ReportReadFailure();
    return false;
}

bool RecipeStore::openChosen(const QString& path)
{
    CloseRecipeFile();
    Error error;
    std::unique_lock changing(changes_);
    const bool opened = file_.open(path, &error);
    changing.unlock();
    fileChanged();
    if (opened)
        return true;
    const Error::Code e = error.code;
    if (e == Error::Code::Foreign) {
        platform::messageBox(msg::Foreign.arg(error.path, QStringLiteral("このファイルを開きませんでした")),
                             platform::Exclamation, msg::Title, window_);
        return false;
    }
    // The store refuses a folder, a FIFO or a device as any other file it cannot open; say which it is.
    if (e == Error::Code::OpenFailed) {
        const zelmora::FileKind kind = zelmora::fileKindAt(path);
        if (kind != zelmora::FileKind::Regular && kind != zelmora::FileKind::Missing) {
            platform::messageBox(msg::notARecipeFile(kind), platform::Exclamation, msg::Title, window_);
            return false;
        }
    }
    const QString& text = e == Error::Code::Locked        ? msg::InUse
                          : e == Error::Code::NoConverter ? msg::NoConverter
                          : e == Error::Code::Unfinished  ? msg::Unfinished
                                                          : msg::OpenFailed;
    platform::messageBox(text, platform::Exclamation, msg::Title, window_);
    return false;
}

bool RecipeStore::OpenRecipeFile()
{
    dialog_->setFilter(QStringLiteral("zlrファイル(*.zlr)|*.zlr|ゼルモラバックアップファイル(*.zlb)|*.zlb"));
    dialog_->setFilterIndex(1);
    dialog_->setFlags(0);
    if (!dialog_->showOpen(window_))
        return false;
    OpenRecipeFileNamed(dialog_->fileName());
    return true;
}

void RecipeStore::OpenRecipeFileNamed(const QString& path)
{
    // The dialog offers this name next time, as after a choice in it.
    dialog_->setFileName(path);
    path_ = path;
    showPath_(QDir::toNativeSeparators(path_));
    openChosen(path_);
}

bool RecipeStore::ChooseRecipeFile()
{
    dialog_->setFilter(QStringLiteral("zlrファイル(*.zlr)|*.zlr"));
    dialog_->setFilterIndex(1);
    dialog_->setFlags(platform::CommonDialog::LongNames | platform::CommonDialog::HideReadOnly |
                      platform::CommonDialog::OverwritePrompt);
    if (!dialog_->showSave(window_))
        return false;
    openChosen(dialog_->fileName());
    return true;
}

void RecipeStore::CommitRecipeFile()
{
    std::unique_lock changing(changes_);
    const bool committed = file_.commit();
    changing.unlock();
    if (!committed)
        platform::messageBox(msg::NoFile, platform::OkOnly, msg::Title, window_);
}

void RecipeStore::CloseRecipeFile()
{
    if (!file_.isOpen())
        return;
    Error error;
    std::unique_lock changing(changes_);
    if (!file_.isReadOnly() && !file_.writeHeader(&error)) {
        changing.unlock();
        reportWriteFailure(error);
        changing.lock();
    }
    file_.close();
    changing.unlock();
    fileChanged();
}

void RecipeStore::CloseWithoutHeader()
{
    std::unique_lock changing(changes_);
    file_.close();
    changing.unlock();
    fileChanged();
}
