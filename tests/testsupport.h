#pragma once

#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "store/fileio.h"
#include "store/recipe_record.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace testsupport
{

// Answers every message box while alive and keeps what was shown.
class MessageRecorder
{
public:
    struct Shown {
        QString text;
        int style;
        QString title;
    };
    explicit MessageRecorder(int answer = platform::AnswerOk);
    ~MessageRecorder();

    QList<Shown> shown;
    // Answers used in turn; when empty, the default answer.
    QList<int> answers;
    int defaultAnswer;

    QStringList texts() const;
};

// Answers the file dialog while alive: each entry a chosen name, or nothing for a cancel.
class FileDialogScript
{
public:
    struct Call {
        QString filter;
        int filterIndex;
        int flags;
        bool save;
    };
    FileDialogScript();
    ~FileDialogScript();

    QList<std::optional<QString>> replies;
    QList<Call> calls;
};

// A failing disk under the store while alive: change number `at` (a write, copy, cut, flush
// or rename, counted from 1) fails with EIO, a write or copy after doing half its bytes; when
// dying, every change after it fails too.
class FailingDisk : public zelmora::FileIo
{
public:
    FailingDisk(int at, bool dying);
    ~FailingDisk() override;
    bool struck() const { return calls_ >= at_; }

    ssize_t pwrite(int fd, const void* buf, size_t len, off_t offset) override;
    ssize_t copyRange(int in, off_t inOffset, int out, off_t outOffset, size_t len) override;
    int ftruncate(int fd, off_t length) override;
    int fsync(int fd) override;
    int fdatasync(int fd) override;
    int rename(const char* from, const char* to) override;
    int syncFolder(const char* path) override;

private:
    bool fails();
    int at_;
    bool dying_;
    int calls_ = 0;
};

// A recipe with recognisable contents.
zelmora::RecipeRecord sampleRecipe(int i);

// Writes a recipe file of count sample recipes (header included) and returns its path.
QString writeRecipeFile(const QString& path, int count);
// Appends recipes, in order, to the recipe file at path (made when missing) and returns its
// path, or nothing when the file cannot be opened.
QString writeRecipes(const QString& path, const QList<zelmora::RecipeRecord>& recipes);

// The bytes of slot k (1 = header) of a file, as far as the file reaches.
QByteArray slotBytes(const QString& path, int slot);
QByteArray fileBytes(const QString& path);
// The header's recipe count.
int headerCount(const QString& path);

} // namespace testsupport

namespace testsupport
{
// Runs fn with the effective user "nobody" when running as root, so that file
// permissions apply (root ignores them). Returns false when that is not possible.
bool asUnprivileged(const std::function<void()>& fn);
// Makes path readable by everyone (and a folder traversable) so asUnprivileged can reach it.
void shareWithEveryone(const QString& path);
// A new folder under /tmp that every user can enter, for what asUnprivileged must reach
// while the build tree may sit in a folder only its owner can enter. Removed with its contents.
std::unique_ptr<QTemporaryDir> sharedFolder();
// Copies file into folder, readable (and, if it was, runnable) by everyone; returns the copy's path.
QString shareCopy(const QString& file, const QString& folder);
} // namespace testsupport

class QWidget;
namespace testsupport
{
// Types text into w one character at a time, as a keyboard or input method would.
void typeText(QWidget* w, const QString& text);
} // namespace testsupport

namespace testsupport
{

// Lowers the process's file-size limit (RLIMIT_FSIZE) to bytes while alive, so writes past
// it fail as on a full device; the old limit comes back on destruction. 0 changes nothing.
// Writes past the limit fail with EFBIG only after zelmora::ignoreFileSizeSignal().
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set (nor was asked for).
    bool isSet() const { return set_; }

private:
    bool set_ = false;
    quint64 savedCurrent_ = 0;
};

} // namespace testsupport

#include <QProcess>

namespace testsupport
{

// What a command-line program left: its exit status (-1 when it did not end by itself in time)
// and what it wrote on standard output and standard error.
struct ProgramResult {
    int status = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

// Runs zlrtool's command line in this process, as the program does, with input on its standard input.
ProgramResult runZlrtool(const QStringList& args, const QByteArray& input = {});

// Runs program as a process of its own in env and folder (the test's own when empty) and
// waits up to ms for its end. With merged channels, out holds standard error too.
ProgramResult runProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         const QString& folder = {}, int ms = 120000,
                         QProcess::ProcessChannelMode channels = QProcess::SeparateChannels);

// This process's environment without a window system to reach.
QProcessEnvironment environmentWithoutDisplay();

} // namespace testsupport

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace testsupport
{

// Answers the next modal window as its user would: once a modal window of type T (and, when
// name is given, of that object name) is active, act runs on it from inside its exec loop.
// Whatever act leaves open is closed afterwards, so a failed check ends the test instead of
// hanging it. *done turns true once act has returned.
template <typename T = QWidget>
void whenModal(std::function<void(T*)> act, bool* done = nullptr, const QString& name = {})
{
    QTimer::singleShot(0, qApp, [act = std::move(act), done, name] {
        QTRY_VERIFY(qobject_cast<T*>(QApplication::activeModalWidget()));
        QPointer<T> modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (name.isEmpty() || modal->objectName() == name) {
            act(modal);
            if (done)
                *done = true;
        }
        if (modal && modal->isVisible())
            modal->close();
    });
}

// The same for a modal window known by its object name.
inline void whenModal(const QString& name, std::function<void(QWidget*)> act, bool* done = nullptr)
{
    whenModal<QWidget>(std::move(act), done, name);
}

} // namespace testsupport
