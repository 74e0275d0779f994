#include "accessibility.h"
#include "backupwindow.h"
#include "recipe_file.h"
#include "startup.h"

#include <QApplication>

namespace
{
const char kHelp[] = R"(使い方: %1

ゼルモラのバックアップツールを起動します。
「Back Up」ウィンドウでレシピファイルをバックアップファイル (.zlb) にコピーし、
「Undo File」ウィンドウでバックアップファイルからレシピファイルを復元します。
ファイル名は起動後にウィンドウで指定します。

オプション:
  -h, --help     この説明を表示して終了します
  --version      バージョンを表示して終了します
)";
} // namespace

int main(int argc, char* argv[])
{
    const zelmora::ProgramUsage usage{zelmora::invokedName(argv[0]), QString::fromUtf8(kHelp), false};
    if (const auto status = zelmora::answerInfoOptions(argc, argv, usage))
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back Up"));
    QApplication::setApplicationVersion(zelmora::programVersion());
    zelmora::loadToolkitTranslation();
    platform::installWindowRole();
    QString file;
    if (const auto status = zelmora::readCommandLine(app.arguments().mid(1), usage, &file))
        return *status;
    // The component writes files in this process; a size limit must fail a write, not end the tool.
    zelmora::ignoreFileSizeSignal();
    BackupWindow window;
    window.show();
    return app.exec();
}
