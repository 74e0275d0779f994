/*
 * Builds the window from the two addresses: a wrapped notice, a read-only address box, a QR code
 * of the page address and a stop button. The window then fixes its size to its children plus a
 * margin. Closing it by 停止, Escape or the close box emits closed() and, through WA_DeleteOnClose,
 * deletes it. qrCode encodes the text as UTF-8 bytes at level M, draws the modules into a small
 * grayscale image inside a quiet zone, then enlarges it by a whole factor.
 */
#include "dialogs/phoneviewwindow.h"

#include "dialogs/placeovermain.h"
#include "platform/accessibility.h"
#include "platform/formkit.h"
#include "platform/objectnames.h"
#include "platform/twips.h"
#include "platform/windowstyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <memory>
#include <qrencode.h>

namespace
{

// The white margin a reader needs around the code, in modules.
constexpr int kQuietZone = 4;
// The smallest side of the code on screen, in pixels, for a phone's camera across a kitchen.
constexpr int kMinimumCodeSide = 200;

} // namespace

PhoneViewWindow::PhoneViewWindow(QWidget* mainWindow, const QString& listenAddress, const QString& pageAddress)
    : QWidget(mainWindow, platform::kCloseBoxOnly)
{
    setObjectName(QString::fromLatin1(objname::PhoneViewWindow));
    setWindowTitle(QStringLiteral("スマートフォンで見る"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls(listenAddress, pageAddress);
    PlaceOverMain(this, mainWindow);
}

void PhoneViewWindow::createControls(const QString& listenAddress, const QString& pageAddress)
{
    using namespace objname::phoneView;
    const QString says = QStringLiteral("%1 で待ち受けています。このウィンドウを開いている間、同じネットワークにある"
                                        "スマートフォンやタブレットのブラウザーで、このレシピ帳を読むことができます"
                                        "（読むだけで、変更はできません）。")
                             .arg(listenAddress);
    QLabel* listening = platform::label(this, Listening, says, 120, 120, 7560, 1080);
    listening->setWordWrap(true);
    platform::setDialogBody(this, says);

    QLabel* caption = platform::label(this, AddressLabel, QStringLiteral("開くアドレス"), 120, 1320, 7560, 252);
    QLineEdit* address = platform::textBox(this, Address, 120, 1620, 7560, 372);
    address->setText(pageAddress);
    address->setReadOnly(true);
    address->setCursorPosition(0);
    caption->setBuddy(address);

    // The code fills its box in whole pixels per module, never under the smallest side.
    auto* code = new QLabel(this);
    platform::place(code, QrCode, 1800, 2160, 4200, 4200);
    code->setAlignment(Qt::AlignCenter);
    code->setAccessibleName(QStringLiteral("アドレスの QR コード"));
    code->setAccessibleDescription(pageAddress);
    // The box is placed in twips, so its pixel size varies with the screen; the smaller of its
    // sides, but at least 200, is the code's smallest side.
    const QImage image = qrCode(pageAddress, std::max(kMinimumCodeSide, std::min(code->width(), code->height())));
    if (image.isNull())
        code->setText(QStringLiteral("このアドレスは QR コードにできません。"));
    else
        code->setPixmap(QPixmap::fromImage(image));
    // Scaling rounds up, so the image can be wider than the box; the label grows to keep the code
    // uncropped, and this happens before childrenRect is read.
    if (code->sizeHint().width() > code->width())
        code->resize(code->sizeHint());

    QPushButton* stop = platform::button(this, StopButton, QStringLiteral("停止"), 3294, 6480, 1212, 492);
    connect(stop, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    setTabOrder(address, stop);

    // right() and bottom() are the last pixels inside, hence the added one, and the 120 twips
    // margin matches the left and top offset of the controls.
    const QRect extent = childrenRect();
    setFixedSize(extent.right() + 1 + platform::twipsToPixelsX(120, this),
                 extent.bottom() + 1 + platform::twipsToPixelsY(120, this));
    address->setFocus();
    address->selectAll();
}

QImage PhoneViewWindow::qrCode(const QString& text, int minimumSide)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!qr)
        return {};
    // For example, a version 1 code of 21 modules becomes 29 modules with the quiet zone on both
    // sides.
    const int modules = qr->width + 2 * kQuietZone;
    QImage small(modules, modules, QImage::Format_Grayscale8);
    small.fill(Qt::white);
    for (int y = 0; y < qr->width; ++y) {
        // The library's data is one byte per module, row after row, width bytes per row.
        const unsigned char* row = qr->data + size_t(y) * size_t(qr->width);
        uchar* line = small.scanLine(y + kQuietZone);
        for (int x = 0; x < qr->width; ++x) {
            if (row[x] & 1) // the lowest bit marks a dark module
                line[x + kQuietZone] = 0;
        }
    }
    // Rounding up gives the smallest whole scale that reaches minimumSide: for 200 and 29 modules,
    // 228 / 29 is 7, giving 203 pixels. The floor of 1 covers a minimumSide of zero or less.
    const int scale = std::max(1, (minimumSide + modules - 1) / modules);
    // Fast transformation repeats pixels without blending, so every module stays a sharp square.
    return small.scaled(modules * scale, modules * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void PhoneViewWindow::closeEvent(QCloseEvent* event)
{
    // closed() is emitted only after the close is accepted, so listeners stop serving just when
    // the window really goes.
    event->accept();
    Q_EMIT closed();
}
