/*
 * Builds the fixed-size, modal version box, with every control placed in twips. The constructor
 * installs font substitutions before createControls makes the labels, so that the two named
 * families find installed fonts. It then centres the box, and showEvent centres it again once the
 * frame is known. Display runs the box modally. OK or the close box ends it, while Esc on its own
 * is swallowed.
 */
#include "dialogs/aboutbox.h"

#include "platform/accessibility.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace
{
const QString GothicFamily = QStringLiteral("ＭＳ Ｐゴシック");
const QString RoundFamily = QStringLiteral("Comic Sans MS");
} // namespace

void AboutBox::substituteFonts()
{
    // Tried in order; fonts that are not installed are skipped by the font matcher.
    QFont::insertSubstitutions(GothicFamily, {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                                              QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                                              QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
                                              QStringLiteral("IPAexGothic"), QStringLiteral("Droid Sans Fallback")});
    // Both lists end in a widely shipped font, so some substitute is always named.
    QFont::insertSubstitutions(RoundFamily, {QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief"),
                                             QStringLiteral("M PLUS Rounded 1c"), QStringLiteral("Varela Round"),
                                             QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans")});
}

AboutBox::AboutBox(const QIcon& icon, QWidget* parent) : QDialog(parent, platform::kCloseBoxOnly)
{
    setObjectName(QString::fromLatin1(objname::AboutBox));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setWindowIcon(icon);
    // 4560 by 2016 twips, turned into this widget's pixels on each axis, and the box cannot be
    // resized.
    setFixedSize(platform::twipsToPixelsX(4560, this), platform::twipsToPixelsY(2016, this));
    // Before createControls, so the labels' fonts resolve through the substitutions.
    substituteFonts();
    createControls(icon);
    platform::centreOnScreen(this);
}

void AboutBox::createControls(const QIcon& icon)
{
    using platform::place;
    const QColor darkGrey(64, 64, 64);
    // Every text label is bold, dark grey and anchored to its top left; points sets the size.
    auto label = [&](const QString& text, const QString& family, double points) {
        auto* lbl = new QLabel(text, this);
        QFont font(family);
        font.setPointSizeF(points);
        font.setBold(true);
        font.setStyleHint(QFont::SansSerif);
        lbl->setFont(font);
        QPalette pal = lbl->palette();
        pal.setColor(QPalette::WindowText, darkGrey);
        lbl->setPalette(pal);
        lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return lbl;
    };

    auto* image = new QLabel(this);
    image->setPixmap(icon.pixmap(32, 32));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(image, objname::aboutBox::Icon, 120, 120, 384, 384);
    // place gives a 384-twip square, and this shrinks it to the 32 × 32 pixmap.
    image->resize(image->pixmap().size()); // the picture at its own size, not clipped
    const QString program = QStringLiteral("Zelmora ");
    const QString version = QStringLiteral("ver1.26");
    place(label(program, GothicFamily, 16.2), objname::aboutBox::ProgramName, 720, 120, 2772, 372);
    place(label(version, RoundFamily, 12), objname::aboutBox::Version, 3240, 360, 1692, 492);
    platform::setDialogBody(this, program + version);

    // The stepped rule: lines 3 pixels wide, each centred on the line between its two points.
    auto line = [this](const char* name, int x1, int y1, int x2, int y2) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        const QPoint a(platform::twipsToPixelsX(x1, this), platform::twipsToPixelsY(y1, this));
        const QPoint b(platform::twipsToPixelsX(x2, this), platform::twipsToPixelsY(y2, this));
        w->setGeometry(QRect(a - QPoint(1, 1), b + QPoint(1, 1)).normalized());
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        // The line is filled with the text colour.
        pal.setColor(QPalette::Window, pal.color(QPalette::WindowText));
        w->setPalette(pal);
    };
    // Each segment starts where the last one ends, so the three join into one stepped rule.
    line(objname::aboutBox::UpperRule, 720, 720, 3000, 720);
    line(objname::aboutBox::RuleStep, 3000, 720, 3000, 840);
    line(objname::aboutBox::LowerRule, 3000, 840, 4560, 840);

    auto* ok = platform::button(this, objname::aboutBox::OkButton, QStringLiteral("ＯＫ"), 1560, 1560, 1812, 372);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

void AboutBox::Display()
{
    exec();
}

void AboutBox::showEvent(QShowEvent* event)
{
    // Again now that the window has its frame, so the whole window is centred.
    platform::centreOnScreen(this);
    QDialog::showEvent(event);
}

void AboutBox::keyPressEvent(QKeyEvent* event)
{
    // Esc closes nothing: only ＯＫ and the close box do.
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
