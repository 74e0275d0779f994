#pragma once

#include <QList>
#include <QWidget>

namespace platform
{

// Makes Tab visit widgets in the order given, as a form's tab indexes 0, 1, 2 … do.
inline void setTabChain(const QList<QWidget*>& widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
}

} // namespace platform
