#include "formcontrols.h"

#include "commondialog.h"
#include "twips.h"

#include <limits>

namespace formcontrols
{

void place(QWidget* w, const char* name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(platform::twipsRect(left, top, width, height, w));
}

QLabel* label(QWidget* form, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, form);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(l, name, left, top, width, height);
    return l;
}

QLineEdit* textBox(QWidget* form, const char* name, int left, int top, int width, int height)
{
    auto* box = new QLineEdit(form);
    box->setMaxLength(std::numeric_limits<int>::max());
    place(box, name, left, top, width, height);
    return box;
}

QPushButton* button(QWidget* form, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* b = new QPushButton(text, form);
    b->setAutoDefault(false);
    b->setDefault(false);
    place(b, name, left, top, width, height);
    return b;
}

void chooseInto(platform::CommonDialog* dialog, QWidget* parent, const QString& filter, bool save, QLineEdit* box)
{
    dialog->setFilter(filter);
    dialog->setFilterIndex(0);
    if (save)
        dialog->showSave(parent);
    else
        dialog->showOpen(parent);
    box->setText(dialog->fileName());
}

} // namespace formcontrols
