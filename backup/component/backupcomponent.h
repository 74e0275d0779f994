#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Copies a recipe file into a backup file and back, byte for byte, through
// zelmora::copyRecipeFile: a failure leaves the old target as it was and no half-written
// file behind, and a success is on the disk. The operations return nothing; Failure, FailedPath and
// SystemError tell the outcome of the last one to a caller that asks.
class BackupComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant BackupFrom READ backupFrom WRITE setBackupFrom)
    Q_PROPERTY(QVariant BackupTo READ backupTo WRITE setBackupTo)
    Q_PROPERTY(QVariant RestoreFrom READ restoreFrom WRITE setRestoreFrom)
    Q_PROPERTY(QVariant RestoreTo READ restoreTo WRITE setRestoreTo)
    Q_PROPERTY(int Failure READ failure)
    Q_PROPERTY(QString FailedPath READ failedPath)
    Q_PROPERTY(QString SystemError READ systemError)
public:
    explicit BackupComponent(QObject* parent = nullptr);

    QVariant backupFrom() const { return backupFrom_; }
    void setBackupFrom(const QVariant& v) { backupFrom_ = v; }
    QVariant backupTo() const { return backupTo_; }
    void setBackupTo(const QVariant& v) { backupTo_ = v; }
    QVariant restoreFrom() const { return restoreFrom_; }
    void setRestoreFrom(const QVariant& v) { restoreFrom_ = v; }
    QVariant restoreTo() const { return restoreTo_; }
    void setRestoreTo(const QVariant& v) { restoreTo_ = v; }

    int failure() const { return failure_; }
    QString failedPath() const { return failedPath_; }
    QString systemError() const { return systemError_; }

    // BackupFrom → BackupTo.
    Q_INVOKABLE void MakeBackup();
    // RestoreFrom → RestoreTo.
    Q_INVOKABLE void RestoreBackup();

private:
    bool copy(const QVariant& from, const QVariant& to);
    bool fail(int code, const QString& path, int errnum);

    QVariant backupFrom_;
    QVariant backupTo_;
    QVariant restoreFrom_;
    QVariant restoreTo_;
    int failure_ = 0;
    QString failedPath_;
    QString systemError_;
};

// The plugin's root object: one per loaded library, making a component per caller.
class BackupComponentFactory : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zelmora.BackupComponent/1.0")
public:
    Q_INVOKABLE QObject* create(QObject* parent) { return new BackupComponent(parent); }
};
