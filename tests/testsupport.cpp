/*
 * Installs scripted answers for message boxes and file dialogs for as long as a recorder object
 * lives, sends typed text as key events, and runs zlrtool against in-memory buffers. Each
 * destructor clears its hook, so destroying any recorder removes scripting for every box or dialog
 * of that kind.
 */
#include "tests/testsupport.h"

#include "zlrtool/pages.h"
#include "zlrtool/zlrtool.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QWidget>

namespace testsupport
{

MessageRecorder::MessageRecorder(int answer) : defaultAnswer(answer)
{
    platform::setMessageHook([this](const QString& text, int style, const QString& title) {
        shown.append({text, style, title});
        // Scripted answers are used in order; once the list runs out, every further box gets
        // defaultAnswer.
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    platform::setMessageHook({});
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const Shown& s : shown)
        t << s.text;
    return t;
}

FileDialogScript::FileDialogScript()
{
    platform::CommonDialog::setHook([this](const platform::CommonDialog& d, bool save) -> std::optional<QString> {
        calls.append({d.filter(), d.filterIndex(), d.flags(), save});
        // An empty replies list answers as a cancel (nullopt).
        return replies.isEmpty() ? std::nullopt : replies.takeFirst();
    });
}

FileDialogScript::~FileDialogScript()
{
    platform::CommonDialog::setHook({});
}

void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event text, so the widget takes it as typed text
        // and not as a named key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

ProgramResult runZlrtool(const QStringList& args, const QByteArray& input)
{
    QBuffer out, err, in;
    in.setData(input);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    in.open(QIODevice::ReadOnly);
    // All three buffers are opened first: the tool writes to out and err and reads from in.
    const int status = zlrtool::run(args, out, err, &in, zlrtool::kPagesInProcess);
    // Both streams are decoded as UTF-8 for comparison, and the raw standard-output bytes are
    // returned as well.
    return {status, QString::fromUtf8(out.data()), QString::fromUtf8(err.data()), out.data()};
}

} // namespace testsupport
