#include "backup/component/backupcomponent.h"

#include "backup/component/backup_api.h"
#include "store/file_copy.h"

#include <cstring>

using namespace backupapi;

BackupComponent::BackupComponent(QObject* parent) : QObject(parent) {}

void BackupComponent::MakeBackup()
{
    copy(backupFrom_, backupTo_);
}

void BackupComponent::RestoreBackup()
{
    copy(restoreFrom_, restoreTo_);
}

bool BackupComponent::fail(int code, const QString& path, int errnum)
{
    failure_ = code;
    failedPath_ = path;
    systemError_ = errnum ? QString::fromLocal8Bit(std::strerror(errnum)) : QString();
    return false;
}

bool BackupComponent::copy(const QVariant& fromValue, const QVariant& toValue)
{
    const QString from = fromValue.toString();
    const QString to = toValue.toString();
    if (from.isEmpty())
        return fail(NoSource, from, 0);
    if (to.isEmpty())
        return fail(NoTarget, to, 0);

    using Error = zelmora::FileCopyResult::Error;
    const zelmora::FileCopyResult result = zelmora::copyRecipeFile(from, to);
    switch (result.error) {
    case Error::None:
        break;
    case Error::SourceUnreadable:
        return fail(SourceUnreadable, from, result.systemError);
    case Error::FolderUnwritable:
        return fail(FolderUnwritable, to, result.systemError);
    case Error::TargetUnwritable:
        return fail(TargetUnwritable, to, result.systemError);
    case Error::TargetInUse:
        return fail(TargetInUse, to, result.systemError);
    case Error::DiskFull:
        return fail(DiskFull, to, result.systemError);
    }

    failure_ = None;
    failedPath_.clear();
    systemError_.clear();
    return true;
}
