#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QLineEdit;

// The window shown while the open recipe file is served to phones and tablets: where the
// server listens, the address to open as text and as a QR code, and 停止. Closing it (停止
// among the ways) reports closed(); whoever serves then stops.
class PhoneViewWindow : public QWidget
{
    Q_OBJECT
public:
    // listenAddress is where the server listens ("192.168.1.20:50123"); pageAddress the
    // address to open. The window is placed over mainWindow, which it belongs to.
    PhoneViewWindow(QWidget* mainWindow, const QString& listenAddress, const QString& pageAddress);

    // text as a QR code (error correction M): black modules on white with a quiet zone of four
    // modules, each module a square of whole pixels, the side at least minimumSide pixels.
    // A null image when text does not fit into a QR code.
    static QImage qrCode(const QString& text, int minimumSide);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls(const QString& listenAddress, const QString& pageAddress);
};
