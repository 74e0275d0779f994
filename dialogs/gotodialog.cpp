#include "dialogs/gotodialog.h"

#include "assets/icons.h"
#include "dialogs/placeovermain.h"
#include "platform/accessibility.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/taborder.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"
#include "store/cp932.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <cstdlib>
#include <limits>
#include <locale.h>

GoToDialog::GoToDialog(QWidget* parent) : QDialog(parent, platform::kSizableNoMaximize)
{
    setObjectName(QString::fromLatin1(objname::GoToDialog));
    setWindowTitle(QStringLiteral("ジャンプ"));
    setWindowIcon(zelmora::windowIcon(zelmora::IconId::Jump));
    resize(platform::twipsRect(0, 0, 3756, 2028, this).size());

    const QString prompt = QStringLiteral("ジャンプしたいレコード番号を入力して下さい。");
    auto* label1 = platform::label(this, objname::goToDialog::Prompt, prompt, 120, 240, 3492, 372,
                                   Qt::AlignLeft | Qt::AlignVCenter);
    platform::setDialogBody(this, prompt);
    label1->setWordWrap(true);
    // With a wider font the question wraps; the box below starts lower, so let it take two lines.
    const int roomAboveBox = platform::twipsToPixelsY(840 - 240, this);
    label1->resize(label1->width(), qBound(label1->height(), label1->heightForWidth(label1->width()), roomAboveBox));
    QLabel* label2 = platform::label(this, objname::goToDialog::NumberLabel, QStringLiteral("レコード番号："), 360, 960,
                                     1212, 372, Qt::AlignRight | Qt::AlignVCenter);
    numberBox_ = platform::textBox(this, objname::goToDialog::Number, 1560, 840, 972, 372);
    numberBox_->installEventFilter(this);
    label2->setBuddy(numberBox_);
    auto* command1 =
        platform::button(this, objname::goToDialog::OkButton, QStringLiteral("ＯＫ"), 600, 1560, 1332, 372);
    auto* command2 =
        platform::button(this, objname::goToDialog::CancelButton, QStringLiteral("キャンセル"), 2160, 1560, 1212, 372);

    platform::setTabChain({command1, numberBox_, command2});
    command1->setFocus();

    // "ＯＫ" keeps the text as the answer; "キャンセル" and the close box discard it.
    connect(command1, &QPushButton::clicked, this, &QWidget::hide);
    connect(command2, &QPushButton::clicked, this, &GoToDialog::reject);
}

void GoToDialog::reject()
{
    numberBox_->clear();
    QDialog::reject();
}

void GoToDialog::keyPressEvent(QKeyEvent* event)
{
    // No button is the cancel button, so Esc presses none and the dialog stays open.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool GoToDialog::passesFilter(QChar c)
{
    // The character's code is its code page 932 value as a signed 16-bit number: control
    // characters and every double-byte character (negative) pass, of the rest only digits.
    bool replaced = false;
    const QByteArray bytes = zelmora::cp932::encode(QString(c), &replaced);
    if (replaced || bytes.isEmpty())
        return false;
    qint16 code = qint16(quint8(bytes.at(0)));
    if (bytes.size() == 2)
        code = qint16(quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1))));
    if (code < 32)
        return true;
    return code >= '0' && code <= '9';
}

bool GoToDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only typed characters are filtered; pasted text and input-method text go in as they are.
    if (watched == numberBox_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Meta chords are shortcuts (paste among them), not typed characters, and
        // the Delete key edits like the arrows even where the system gives it a character.
        if (key->key() == Qt::Key_Delete || key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return QDialog::eventFilter(watched, event);
        const QString typed = key->text();
        QString kept;
        bool dropped = false;
        for (const QChar c : typed) {
            if (passesFilter(c))
                kept += c;
            else
                dropped = true;
        }
        if (dropped) {
            // Insert what passed ourselves; a control character mixed into the text is dropped.
            QString printable;
            for (const QChar c : kept)
                if (c.unicode() >= 32)
                    printable += c;
            if (!printable.isEmpty())
                numberBox_->insert(printable);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

double GoToDialog::numberFromText(const QString& text)
{
    // Full-width digits and signs, as an input method writes them, read like ASCII ones.
    const QString s = text.normalized(QString::NormalizationForm_KC);
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };

    // Gather sign, digits, point and exponent into plain ASCII, skipping blanks.
    std::string number;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && blank(s.at(i)))
            ++i;
    };
    skipBlanks();
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        number += char(s.at(i).unicode());
        ++i;
    }
    bool mantissa = false;
    bool point = false;
    for (skipBlanks(); i < s.size(); ++i, skipBlanks()) {
        const QChar c = s.at(i);
        if (digit(c)) {
            number += char(c.unicode());
            mantissa = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!mantissa)
        return 0;
    if (i < s.size() && QStringLiteral("EeDd").contains(s.at(i))) {
        std::string exponent = "e";
        ++i;
        skipBlanks();
        if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
            exponent += char(s.at(i).unicode());
            ++i;
        }
        bool exponentDigits = false;
        for (skipBlanks(); i < s.size() && digit(s.at(i)); ++i, skipBlanks()) {
            exponent += char(s.at(i).unicode());
            exponentDigits = true;
        }
        if (exponentDigits)
            number += exponent;
    }
    // strtod in the C locale, whatever the user's decimal point; beyond the range it gives
    // ±HUGE_VAL (infinity), below it zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

void GoToDialog::GetNumber(std::optional<double>& number, QWidget* mainWindow)
{
    QPointer<GoToDialog> dialog = new GoToDialog(mainWindow);
    PlaceOverMain(dialog, mainWindow);
    dialog->exec();
    if (!dialog) {
        number.reset();
        return;
    }
    const QString s = dialog->numberBox_->text();
    if (s.isEmpty())
        number.reset();
    else
        number = numberFromText(s);
    delete dialog;
}
