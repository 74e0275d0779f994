#pragma once

#include <QList>
#include <functional>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace platform
{

// The system's print dialog (every printer CUPS knows, and printing to a PDF file) for
// printer. True when the user chose to print; the printer then holds the choices. Each of
// optionTabs is shown as a tab of the dialog's options, titled with its window title; the
// caller keeps them (they have no parent once the dialog closes) and reads the choices made.
bool printDialog(QPrinter* printer, QWidget* parent, const QList<QWidget*>& optionTabs = {});

// Qt's print preview window for printer, modal; paint draws the pages onto the printer it
// is given, for the preview and for printing from the window.
void printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint, QWidget* parent);

// Test hooks. While set, printDialog() calls the hook instead of showing the dialog (the hook
// may set up the printer, for example a PDF file, and the option tabs, and answers whether to
// print), and printPreview() hands the hook the ready preview window instead of running it.
using PrintDialogHook = std::function<bool(QPrinter& printer, const QList<QWidget*>& optionTabs)>;
void setPrintDialogHook(PrintDialogHook hook);
using PrintPreviewHook = std::function<void(QPrintPreviewDialog& preview)>;
void setPrintPreviewHook(PrintPreviewHook hook);

} // namespace platform
