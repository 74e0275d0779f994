#pragma once

// What tests of the windows and of zlrtool need besides storetestsupport.h: message boxes
// and file dialogs answered by script, typing, modal windows, zlrtool run in this process.
#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "tests/storetestsupport.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

class QWidget;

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

// Types text into w one character at a time, as a keyboard or input method would.
void typeText(QWidget* w, const QString& text);

// Runs zlrtool's command line in this process, as the program does, with input on its standard input.
ProgramResult runZlrtool(const QStringList& args, const QByteArray& input = {});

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
