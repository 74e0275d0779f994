#include "printdialog.h"

#include "objectnames.h"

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
} // namespace

void setPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

void setPrintPreviewHook(PrintPreviewHook hook)
{
    previewHook() = std::move(hook);
}

bool printDialog(QPrinter* printer, QWidget* parent)
{
    if (dialogHook())
        return dialogHook()(*printer);
    QPrintDialog dialog(printer, parent);
    dialog.setObjectName(QString::fromLatin1(objname::PrintDialog));
    dialog.setWindowTitle(QStringLiteral("印刷"));
    return dialog.exec() == QDialog::Accepted;
}

void printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint, QWidget* parent)
{
    QPrintPreviewDialog preview(printer, parent);
    preview.setObjectName(QString::fromLatin1(objname::PrintPreview));
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    if (previewHook())
        previewHook()(preview);
    else
        preview.exec();
}

} // namespace platform
