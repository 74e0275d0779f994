#include "platform/accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace platform
{

namespace
{

// True for a widget whose class derives from QWidget itself, through classes of ours only.
bool builtOnPlainWidget(const QObject* object)
{
    const QMetaObject* mo = object->metaObject();
    while (mo && mo != &QWidget::staticMetaObject && mo->className()[0] != 'Q')
        mo = mo->superClass();
    return mo == &QWidget::staticMetaObject;
}

QAccessibleInterface* windowRole(const QString& className, QObject* object)
{
    // Asked first with the object's own class, before Qt's factory answers for QWidget.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || !builtOnPlainWidget(object))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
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

void installWindowRole()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowRole);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace platform
