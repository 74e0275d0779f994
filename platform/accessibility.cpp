#include "accessibility.h"

#include <QLabel>

namespace platform
{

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

} // namespace platform
