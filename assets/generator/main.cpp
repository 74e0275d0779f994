// Draws the title-animation frames and the window icons and writes them into the
// assets folder given on the command line. Runs headless; the same fonts give the
// same bytes on every run (all randomness comes from fixed seeds). The lettering needs
// DejaVu Serif (fonts-dejavu-core) and Noto Sans CJK JP (fonts-noto-cjk).
//
//   cmake -B build -DZELMORA_BUILD_ASSETGEN=ON && cmake --build build --target regenerate_assets
#include "assets/generator/common.h"
#include "assets/generator/frames.h"
#include "assets/generator/icons.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace assetgen;

namespace
{

QFont requireFont(const QString& family, int pixelSize, QFont::Weight weight, bool italic)
{
    if (!QFontDatabase::hasFamily(family)) {
        std::fprintf(stderr, "assetgen: font family \"%s\" is not installed\n", qPrintable(family));
        std::exit(1);
    }
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen <assets-dir>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("frames")) || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "assetgen: cannot create folders under %s\n", argv[1]);
        return 1;
    }

    const QFont titleFont = requireFont(QStringLiteral("DejaVu Serif"), 74, QFont::Bold, true);
    const QFont captionFont = requireFont(QStringLiteral("Noto Sans CJK JP"), 21, QFont::Normal, false);

    const std::vector<QRgb> pal = framePalette();
    const QImage title = titleFrame(titleFont);
    std::vector<QImage> frames{title};
    for (const QImage& frame : dotFrames(title, captionFont))
        frames.push_back(frame);

    bool ok = true;
    for (int k = 0; k < int(frames.size()); ++k)
        ok &= writeFile(out.filePath(QStringLiteral("frames/frame%1.bmp").arg(k + 1)), frameBmp(frames[k], pal));

    for (const IconSpec& icon : icons()) {
        const QString base = out.filePath(QStringLiteral("icons/") + QLatin1String(icon.name));
        std::vector<std::vector<int>> pictures;
        const std::vector<int> sizes{32, 16};
        for (int size : sizes) {
            pictures.push_back(iconIndices(icon.draw, size));
            ok &= writeFile(base + QStringLiteral("-%1.png").arg(size), iconPng(pictures.back(), size));
        }
        ok &= writeFile(base + QStringLiteral(".ico"), iconIco(pictures, sizes));
        // Drawn again for scaled screens and launchers, as PNG only, and as a drawing that scales.
        for (int size : {48, 64, 128, 256})
            ok &= writeFile(base + QStringLiteral("-%1.png").arg(size), iconPng(iconIndices(icon.draw, size), size));
        ok &= writeFile(base + QStringLiteral(".svg"), iconSvg(icon.draw));
    }
    return ok ? 0 : 1;
}
