<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>zelmora</name>
    <message>
        <source>unknown option: %1</source>
        <translation>不明なオプションです: %1</translation>
    </message>
    <message>
        <source>takes no file: %1</source>
        <translation>ファイルは指定できません: %1</translation>
    </message>
    <message>
        <source>only one file can be opened: %1</source>
        <translation>開けるファイルは 1 つだけです: %1</translation>
    </message>
    <message>
        <source>the file name is empty</source>
        <translation>ファイル名が空です</translation>
    </message>
    <message>
        <source>%1: %2
Run &quot;%1 --help&quot; for the usage.
</source>
        <translation>%1: %2
「%1 --help」で使い方を表示します。
</translation>
    </message>
    <message>
        <source>Usage: %1 [FILE]

Starts the editor of Zelmora, the recipe keeper.
A FILE (a recipe file .zlr or a backup file .zlb) is opened after the title screen,
as when it is chosen with 「ファイル」→「ゼルモラを開く」.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit
  --             take what follows as a file name (for a name that starts with -)
</source>
        <translation>使い方: %1 [ファイル]

ゼルモラ（レシピ帳）のエディターを起動します。
ファイル（レシピファイル .zlr、バックアップファイル .zlb）を指定すると、
タイトル画面のあと、「ファイル」→「ゼルモラを開く」で選んだときと同じように開きます。

オプション:
  -h, --help     この説明を表示して終了します
  --version      バージョンを表示して終了します
  --             これより後ろをファイル名として扱います（- で始まる名前のとき）
</translation>
    </message>
    <message>
        <source>Usage: %1

Starts Zelmora&apos;s backup tool.
Its &quot;Back Up&quot; window copies a recipe file to a backup file (.zlb), and its
&quot;Undo File&quot; window restores a recipe file from a backup file.
The files are chosen in the windows once the tool has started.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit
</source>
        <translation>使い方: %1

ゼルモラのバックアップツールを起動します。
「Back Up」ウィンドウでレシピファイルをバックアップファイル (.zlb) にコピーし、
「Undo File」ウィンドウでバックアップファイルからレシピファイルを復元します。
ファイル名は起動後にウィンドウで指定します。

オプション:
  -h, --help     この説明を表示して終了します
  --version      バージョンを表示して終了します
</translation>
    </message>
</context>
</TS>
