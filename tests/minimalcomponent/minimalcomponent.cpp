// A backup component with only the members the tool may rely on: four path properties and
// two operations without a result. It copies the file and reports nothing.
#include <QFile>
#include <QObject>
#include <QVariant>

class MinimalComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant BackupFrom MEMBER backupFrom_)
    Q_PROPERTY(QVariant BackupTo MEMBER backupTo_)
    Q_PROPERTY(QVariant RestoreFrom MEMBER restoreFrom_)
    Q_PROPERTY(QVariant RestoreTo MEMBER restoreTo_)
public:
    explicit MinimalComponent(QObject* parent) : QObject(parent) {}

    Q_INVOKABLE void MakeBackup() { copy(backupFrom_, backupTo_); }
    Q_INVOKABLE void RestoreBackup() { copy(restoreFrom_, restoreTo_); }

private:
    static void copy(const QVariant& from, const QVariant& to)
    {
        QFile in(from.toString());
        QFile out(to.toString());
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(in.readAll());
    }

    QVariant backupFrom_;
    QVariant backupTo_;
    QVariant restoreFrom_;
    QVariant restoreTo_;
};

class MinimalComponentFactory : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zelmora.BackupComponent/1.0")
public:
    Q_INVOKABLE QObject* create(QObject* parent) { return new MinimalComponent(parent); }
};

#include "minimalcomponent.moc"
