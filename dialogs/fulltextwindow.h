#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <thread>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
namespace zelmora
{
struct SearchHit;
}
class HitModel;

// The file a search reads: its path and the number of recipes the editor counts.
struct FullTextSource {
    QString path;
    int count = 0;
};

// What the search window asks of the main window.
struct FullTextCalls {
    std::function<std::optional<FullTextSource>()> source; // nothing while no file is open
    std::function<void()> noFile;                          // says that no file is open
    std::function<void()> readFailed;                      // says that the file could not be read
    std::function<void(int)> pick;                         // shows recipe n
};

// The full-text search window: a query box and the recipes that hold every word, found
// as the user types. The search runs on a thread of its own; a new query stops the one
// before, so the window keeps taking input and the newest query's hits are shown.
class FullTextWindow : public QWidget
{
    Q_OBJECT
public:
    FullTextWindow(QWidget* parent, FullTextCalls calls);
    ~FullTextWindow() override;

    // Puts the focus into the query box with its text selected.
    void focusQuery();
    bool isSearching() const { return searching_; }

Q_SIGNALS:
    // The search for the query on screen has ended (or there was nothing to search).
    void searchEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void startSearch();
    void takeHits(int generation, const std::vector<zelmora::SearchHit>& hits, bool last, bool failed);
    void pickCurrent();
    void showCount();
    // Shows the count under the list and gives it to a reader with the list.
    void setCount(const QString& text);
    void stopSearch();

    FullTextCalls calls_;
    QLineEdit* query_ = nullptr;
    QListView* list_ = nullptr;
    HitModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* close_ = nullptr;
    std::jthread worker_;
    int generation_ = 0;
    bool searching_ = false;
};
