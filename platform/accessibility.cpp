#include "platform/accessibility.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace platform
{

namespace
{

// Marks a window built on QWidget that reads as a dialog.
constexpr char ReadAsDialog[] = "zelmoraReadAsDialog";

// True for a widget whose class derives from QWidget itself, through classes of ours only.
bool builtOnPlainWidget(const QObject* object)
{
    const QMetaObject* mo = object->metaObject();
    while (mo && mo != &QWidget::staticMetaObject && mo->className()[0] != 'Q')
        mo = mo->superClass();
    return mo == &QWidget::staticMetaObject;
}

// A window built on QWidget: a dialog once it has a body (setDialogBody), else a window. Asked
// each time, since the interface may be made before the body is given.
class PlainWindow : public QAccessibleWidget
{
public:
    explicit PlainWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    QAccessible::Role role() const override
    {
        return widget()->property(ReadAsDialog).toBool() ? QAccessible::Dialog : QAccessible::Window;
    }
};

QAccessibleInterface* windowRole(const QString& className, QObject* object)
{
    // Asked first with the object's own class, before Qt's factory answers for QWidget.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || !builtOnPlainWidget(object))
        return nullptr;
    return new PlainWindow(widget);
}

// A one-line box read as text. Qt's own interface gives every offset an empty run of text
// attributes, and a reader that reads a box run by run then stops one character short of the
// end; here the whole text is one run.
class LineEditText : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    explicit LineEditText(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString str;
        if (t == QAccessible::Value)
            str = shownText();
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = edit()->placeholderText();
        return str;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString accepted = text;
        if (const QValidator* validator = edit()->validator()) {
            int pos = 0;
            validator->fixup(accepted);
            if (validator->validate(accepted, pos) == QValidator::Invalid)
                return;
        }
        edit()->setText(accepted);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    // Text interface.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return QString();
        return shownText().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(resolved(offset), boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(resolved(offset), boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(resolved(offset), boundaryType, startOffset, endOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    // One run over the whole text, without attributes of its own: the box has one font.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = 0;
        *endOffset = count;
        return QString();
    }
    QRect characterRect(int offset) const override
    {
        const QString shown = shownText();
        if (offset < 0 || offset >= shown.size())
            return QRect();
        // The cursor's rectangle places the text, scrolled and aligned as the box draws it.
        const QFontMetrics metrics(edit()->font());
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int origin = cursor.x() - metrics.horizontalAdvance(shown.left(edit()->cursorPosition()));
        const QRect r(origin + metrics.horizontalAdvance(shown.left(offset)), cursor.y(),
                      metrics.horizontalAdvance(shown.mid(offset, 1)), cursor.height());
        return QRect(edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    // Editable text interface.
    void deleteText(int startOffset, int endOffset) override
    {
        edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override { edit()->setText(edit()->text().insert(offset, text)); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    // A password box shows no text to a reader either.
    QString shownText() const { return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString(); }
    // -2 stands for the cursor's offset.
    int resolved(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

// Roles Qt gives otherwise: a window for our windows built on QWidget, a separator for the
// divider lines (Qt makes every QFrame a border, which a reader calls a frame), and a text
// interface of our own for the one-line boxes.
QAccessibleInterface* ourInterface(const QString& className, QObject* object)
{
    if (QAccessibleInterface* window = windowRole(className, object))
        return window;
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
    } else if (className == QLatin1String("QLineEdit")) {
        // A spin box reads its own text.
        if (object->objectName() != QLatin1String("qt_spinbox_lineedit"))
            return new LineEditText(static_cast<QLineEdit*>(object));
    }
    return nullptr;
}

} // namespace

void setCaptionedText(QLabel* value, const QString& caption, const QString& text)
{
    value->setText(text);
    value->setAccessibleName(text.isEmpty() ? caption : caption + QLatin1Char(' ') + text);
}

void setQuietName(QLabel* label, const QString& name)
{
    label->setAccessibleName(name);
}

void setQuietText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

void setDialogBody(QWidget* window, const QString& body)
{
    window->setProperty(ReadAsDialog, true);
    window->setAccessibleDescription(body);
}

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(ourInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace platform
