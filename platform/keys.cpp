#include "platform/keys.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform
{
namespace
{
SendKeysHook& hook()
{
    static SendKeysHook h;
    return h;
}

struct Stroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

int namedKey(const QString& name)
{
    static const QHash<QString, int> keys = {
        {QStringLiteral("ENTER"), Qt::Key_Return}, {QStringLiteral("TAB"), Qt::Key_Tab},
        {QStringLiteral("ESC"), Qt::Key_Escape},   {QStringLiteral("ESCAPE"), Qt::Key_Escape},
        {QStringLiteral("BS"), Qt::Key_Backspace}, {QStringLiteral("BACKSPACE"), Qt::Key_Backspace},
        {QStringLiteral("DEL"), Qt::Key_Delete},   {QStringLiteral("DELETE"), Qt::Key_Delete},
        {QStringLiteral("INS"), Qt::Key_Insert},   {QStringLiteral("INSERT"), Qt::Key_Insert},
        {QStringLiteral("HOME"), Qt::Key_Home},    {QStringLiteral("END"), Qt::Key_End},
        {QStringLiteral("PGUP"), Qt::Key_PageUp},  {QStringLiteral("PGDN"), Qt::Key_PageDown},
        {QStringLiteral("LEFT"), Qt::Key_Left},    {QStringLiteral("RIGHT"), Qt::Key_Right},
        {QStringLiteral("UP"), Qt::Key_Up},        {QStringLiteral("DOWN"), Qt::Key_Down},
    };
    const auto it = keys.constFind(name);
    if (it != keys.cend())
        return *it;
    bool ok = false;
    const int f = name.startsWith(QLatin1Char('F')) ? name.mid(1).toInt(&ok) : 0;
    return ok && f >= 1 && f <= 12 ? Qt::Key_F1 + f - 1 : 0;
}

Stroke charStroke(QChar c, Qt::KeyboardModifiers modifiers)
{
    int key = c.toUpper().unicode();
    if (c == QLatin1Char('\n') || c == QLatin1Char('~'))
        key = Qt::Key_Return;
    // With Ctrl or Alt the keys are a chord, not text to insert.
    const bool chord = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    if (c.isUpper() && !chord)
        modifiers |= Qt::ShiftModifier;
    return {key, modifiers, chord || key == Qt::Key_Return ? QString() : QString(c)};
}

bool parse(const QString& keys, QList<Stroke>& strokes)
{
    Qt::KeyboardModifiers modifiers;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == QLatin1Char('^')) {
            modifiers |= Qt::ControlModifier;
        } else if (c == QLatin1Char('+')) {
            modifiers |= Qt::ShiftModifier;
        } else if (c == QLatin1Char('%')) {
            modifiers |= Qt::AltModifier;
        } else if (c == QLatin1Char('{')) {
            // "{}}" names the closing brace itself.
            const qsizetype end = keys.indexOf(QLatin1Char('}'), i + 2);
            if (end < 0)
                return false;
            const QString name = keys.mid(i + 1, end - i - 1);
            if (name.size() == 1) {
                strokes << charStroke(name.at(0), modifiers);
            } else {
                const int key = namedKey(name.toUpper());
                if (key == 0)
                    return false;
                strokes << Stroke{key, modifiers, key == Qt::Key_Tab ? QStringLiteral("\t") : QString()};
            }
            modifiers = {};
            i = end;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('}')) {
            return false;
        } else {
            strokes << charStroke(c, modifiers);
            modifiers = {};
        }
    }
    // A modifier with no key after it.
    return !modifiers;
}
} // namespace

void setSendKeysHook(SendKeysHook h)
{
    hook() = std::move(h);
}

bool sendKeys(const QString& keys, QWidget* fallback)
{
    QList<Stroke> strokes;
    if (!parse(keys, strokes))
        return false;
    if (hook()) {
        hook()(keys);
        return true;
    }
    // Delivered from the event loop, once the command that sent them has returned; the
    // receiver is whatever has the focus by then.
    QPointer<QWidget> spare(fallback);
    QTimer::singleShot(0, qApp, [strokes, spare] {
        for (const Stroke& s : strokes) {
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = spare;
            if (!target)
                return;
            QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
            QApplication::sendEvent(target, &release);
        }
    });
    return true;
}

} // namespace platform
