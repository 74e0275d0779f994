#include "backup/backupwindow.h"
#include "platform/programstart.h"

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
    // The component writes files in this process: the start-up makes a write past the file-size
    // limit fail instead of ending the tool.
    return platform::runWindowedProgram(argc, argv, QStringLiteral("Back Up"), QString::fromUtf8(kHelp), false,
                                        [](const QString&) {
                                            BackupWindow window;
                                            window.show();
                                            return QApplication::exec();
                                        });
}
