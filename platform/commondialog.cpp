#include "platform/commondialog.h"

#include "platform/objectnames.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QSortFilterProxyModel>

namespace platform
{
namespace
{

// Keeps the folders, and of the files those that may be run.
class ProgramFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};
CommonDialog::Hook& hook()
{
    static CommonDialog::Hook h;
    return h;
}

// Ties the dialog's two drop-down boxes to the labels beside them, which Qt leaves untied,
// so that a screen reader names them "アドレス" and "ファイルの種類".
void nameBoxesByLabels(QFileDialog& dialog)
{
    for (const auto& [label, box] :
         {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
        auto* l = dialog.findChild<QLabel*>(QLatin1String(label));
        auto* b = dialog.findChild<QComboBox*>(QLatin1String(box));
        if (l && b && !l->buddy())
            l->setBuddy(b);
    }
}

} // namespace

CommonDialog::CommonDialog(QObject* parent) : QObject(parent)
{
    setObjectName(QString::fromLatin1(objname::FileDialog));
}

void CommonDialog::setHook(Hook h)
{
    hook() = std::move(h);
}

QStringList CommonDialog::nameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i);
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0) {
            QString name = description;
            const qsizetype open = name.indexOf(QLatin1Char('('));
            if (open > 0)
                name.truncate(open);
            result << name.trimmed() + QStringLiteral(" (*)");
            continue;
        }
        // "zlrファイル(*.zlr)" already names its pattern; Qt reads it from the parentheses.
        // A description that lists its patterns as the filter does, "(*.html;*.htm)", gets
        // them in Qt's spelling in its parentheses rather than a second time after them.
        const QString listed = QLatin1Char('(') + parts.at(i + 1) + QLatin1Char(')');
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            result << description;
        else if (description.endsWith(listed))
            result << description.chopped(listed.size()) + QLatin1Char('(') + patterns + QLatin1Char(')');
        else
            result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

bool CommonDialog::listsPrograms(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (parts.at(i).compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CommonDialog::showOpen(QWidget* parent)
{
    return show(parent, false);
}

bool CommonDialog::showSave(QWidget* parent)
{
    return show(parent, true);
}

bool CommonDialog::show(QWidget* parent, bool save)
{
    std::optional<QString> chosen;
    if (hook()) {
        chosen = hook()(*this, save);
    } else {
        QFileDialog dialog(parent);
        dialog.setObjectName(objectName());
        if (!title_.isEmpty())
            dialog.setWindowTitle(title_);
        // Qt's own dialog, so that it looks the same everywhere and tests can drive it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // An open dialog also takes a name that does not exist: the caller finds out whether it does.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (save && !(flags_ & OverwritePrompt))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = nameFilters(filter_);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.at(qBound(0, filterIndex_ - 1, int(filters.size()) - 1)));
        }
        // Programs have no common extension here: every folder stays browsable, and of the
        // files only those that may be run are listed.
        if (listsPrograms(filter_))
            dialog.setProxyModel(new ProgramFilter(&dialog));
        nameBoxesByLabels(dialog);
        if (!fileName_.isEmpty())
            dialog.selectFile(fileName_);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty())
        return false;
    fileName_ = *chosen;
    return true;
}

} // namespace platform
