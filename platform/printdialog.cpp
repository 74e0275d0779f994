#include "platform/printdialog.h"

#include "platform/objectnames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace platform
{
namespace
{
PrintDialogHook& dialogHook()
{
    static PrintDialogHook h;
    return h;
}
PrintPreviewHook& previewHook()
{
    static PrintPreviewHook h;
    return h;
}

// Names the preview's controls that Qt leaves without a name or label: the page number, the
// zoom box (a combo box is read by its value, with this as its description) and the page view.
void namePreviewControls(QPrintPreviewDialog& preview)
{
    for (QLineEdit* box : preview.findChildren<QLineEdit*>()) {
        if (!qobject_cast<QComboBox*>(box->parentWidget())) {
            box->setObjectName(QString::fromLatin1(objname::print::PageNumber));
            box->setAccessibleName(QStringLiteral("ページ番号"));
        }
    }
    for (QComboBox* zoom : preview.findChildren<QComboBox*>()) {
        zoom->setObjectName(QString::fromLatin1(objname::print::ZoomFactor));
        zoom->setAccessibleName(QStringLiteral("倍率"));
        zoom->setAccessibleDescription(QStringLiteral("倍率"));
    }
    if (auto* view = preview.findChild<QGraphicsView*>()) {
        view->setObjectName(QString::fromLatin1(objname::print::PageView));
        view->setAccessibleName(QStringLiteral("印刷プレビュー"));
    }
}

} // namespace

void setPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

void setPrintPreviewHook(PrintPreviewHook hook)
{
    previewHook() = std::move(hook);
}

bool printDialog(QPrinter* printer, QWidget* parent, const QList<QWidget*>& optionTabs)
{
    if (dialogHook())
        return dialogHook()(*printer, optionTabs);
    QPrintDialog dialog(printer, parent);
    dialog.setOptionTabs(optionTabs);
    dialog.setObjectName(QString::fromLatin1(objname::PrintDialog));
    dialog.setWindowTitle(QStringLiteral("印刷"));
    // The button beside the output file box shows only "...".
    if (auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser")))
        browse->setAccessibleName(QStringLiteral("出力ファイルの参照"));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The tabs outlive the dialog, which would otherwise delete them as its children.
    for (QWidget* tab : optionTabs)
        tab->setParent(nullptr);
    return accepted;
}

void printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint, QWidget* parent)
{
    QPrintPreviewDialog preview(printer, parent);
    preview.setObjectName(QString::fromLatin1(objname::PrintPreview));
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    namePreviewControls(preview);
    if (previewHook())
        previewHook()(preview);
    else
        preview.exec();
}

} // namespace platform
