#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QTextBrowser;

namespace platform
{

// The program's help file. The first call also makes F1 open it anywhere in the program;
// title names the program in the viewer's caption and in the missing-file message.
void setHelpFile(const QString& path, const QString& title);
QString helpFile();

// Opens the help viewer on the help file at its contents page (the top of the file).
// A missing file is reported in a message box, and false returned.
bool showHelp(QWidget* parent = nullptr);

// The viewer: a window with a text browser on the help file (HTML), one per program.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit HelpViewer(const QString& title);
    void showContents(const QString& path);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// Test hook: while set, showHelp() hands it the help file instead of opening the viewer
// (the missing-file check still comes first).
using HelpHook = std::function<void(const QString& path)>;
void setHelpHook(HelpHook hook);

} // namespace platform
