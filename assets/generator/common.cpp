/*
 * Implements the shared helpers: a nearest-colour search over any palette, weighted towards green;
 * little-endian writers that fill header fields of an already sized byte array in place; and a
 * file write that goes through a temporary file and reports any failure on standard error.
 */
#include "assets/generator/common.h"

#include <QSaveFile>
#include <QtEndian>
#include <cstdio>
#include <limits>

namespace assetgen
{

int nearestIndex(QRgb c, const std::vector<QRgb>& pal)
{
    int best = 0;
    // Starting above any possible distance makes the first entry the first candidate; on ties the
    // earlier index wins.
    long bestDist = std::numeric_limits<long>::max();
    for (int i = 0; i < int(pal.size()); ++i) {
        const long dr = qRed(c) - qRed(pal[i]);
        const long dg = qGreen(c) - qGreen(pal[i]);
        const long db = qBlue(c) - qBlue(pal[i]);
        // Weighted towards green, as the eye is.
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void put16(QByteArray& b, int at, quint16 v)
{
    // The caller must already have sized b to hold at + 2 bytes (at + 4 for put32).
    qToLittleEndian<quint16>(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

} // namespace assetgen
