#pragma once

#include <QWidget>
#include <functional>

class QListView;

// The record list: one line per recipe, shown beside the main window. It knows the main
// window only through the two callbacks; any action that leaves it destroys it.
class RecordListWindow : public QWidget
{
    Q_OBJECT
public:
    // pick receives the picked line's 0-based position plus 1 (0 with no line selected);
    // jump runs the main window's Jump command.
    RecordListWindow(QWidget* parent, std::function<void(int)> pick, std::function<void()> jump);

    // Appends lines after those already listed, in one batch.
    void addLines(const QStringList& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void pickSelected();
    void jump();

    std::function<void(int)> pick_;
    std::function<void()> jump_;
    QListView* lines_ = nullptr;
};
