#include "editor/selectionkeeper.h"

#include <QFocusEvent>
#include <QLineEdit>

SelectionKeeper::SelectionKeeper(QLineEdit* box, QWidget* focus) : QObject(box), box_(box), focus_(focus ? focus : box)
{
    focus_->installEventFilter(this);
}

bool SelectionKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != focus_)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Seen before the box drops its selection.
        kept_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason && box_->hasSelectedText();
        if (kept_) {
            text_ = box_->text();
            start_ = box_->selectionStart();
            length_ = int(box_->selectedText().size());
            cursor_ = box_->cursorPosition();
        }
    } else if (event->type() == QEvent::FocusIn && kept_) {
        kept_ = false;
        if (box_->text() == text_ && !box_->hasSelectedText()) {
            // The cursor stays at the end where the user put it.
            if (cursor_ == start_)
                box_->setSelection(start_ + length_, -length_);
            else
                box_->setSelection(start_, length_);
        }
    }
    return false;
}
