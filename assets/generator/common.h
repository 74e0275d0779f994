#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <vector>

// Helpers the frames and the icons share.
namespace assetgen
{

// The index of the colour of pal nearest to c.
int nearestIndex(QRgb c, const std::vector<QRgb>& pal);

// Little-endian fields of the BMP and ICO headers.
void put16(QByteArray& b, int at, quint16 v);
void put32(QByteArray& b, int at, quint32 v);

// Writes the file whole or not at all; says why on standard error when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace assetgen
