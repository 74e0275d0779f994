#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform
{

// A file dialog object that keeps its settings between uses: a filter of
// "description|pattern" pairs, a filter index, option flags and the last file name.
class CommonDialog : public QObject
{
    Q_OBJECT
public:
    enum Flag : int {
        OverwritePrompt = 0x2, // ask before an existing file is chosen in a save dialog
        HideReadOnly = 0x4,    // no read-only check box (there never is one here)
        LongNames = 0x200000,  // long file names (always)
    };

    explicit CommonDialog(QObject* parent = nullptr);

    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    // 0 and 1 both select the first file type.
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    int flags() const { return flags_; }
    void setFlags(int flags) { flags_ = flags; }
    // The dialog's title; empty for Qt's own (開く, 名前を付けて保存).
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }

    // Shows the dialog modally. Returns true and stores the chosen name when a file was
    // chosen; a cancel returns false and leaves fileName() as it was.
    bool showOpen(QWidget* parent);
    bool showSave(QWidget* parent);

    // Qt name filters for a "description|pattern|…" filter string.
    // Programs here carry no extension: a file type with the pattern "*.exe" keeps its
    // description without the pattern and lists every file that may be run.
    static QStringList nameFilters(const QString& filter);
    static bool listsPrograms(const QString& filter);

    // Test hook: while set, the dialog is not shown; the hook gives the chosen name,
    // or nothing for a cancel.
    using Hook = std::function<std::optional<QString>(const CommonDialog& dialog, bool save)>;
    static void setHook(Hook hook);

private:
    bool show(QWidget* parent, bool save);

    QString filter_;
    QString title_;
    int filterIndex_ = 0;
    int flags_ = 0;
    QString fileName_;
};

} // namespace platform
