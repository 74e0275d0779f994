#pragma once

#include "store/source_file.h"
#include "store/storable_text.h"

#include <QString>
#include <QStringList>

// The editor's fixed message texts and title.
namespace msg
{
inline const QString Title = QStringLiteral("Zelmora");
inline const QString NoFile = QStringLiteral("ファイルが開かれていません。");
inline const QString NoFileShort = QStringLiteral("ファイルが開かれていません");
inline const QString ReadFailed = QStringLiteral("ファイルを読めませんでした。");
inline const QString WriteFailed = QStringLiteral("ファイルに書き込めませんでした。");
inline const QString OpenFailed = QStringLiteral("ファイルを開けませんでした。");
inline const QString InUse = QStringLiteral("このファイルは他のプログラムで使用中です。");
inline const QString Full = QStringLiteral("これ以上レコードを追加できません。");
inline const QString Closed = QStringLiteral(
    "ファイルに書き込めず、元に戻すこともできなかったため、これ以上書き込まないようにファイルを閉じました。");
inline const QString NoConverter =
    QStringLiteral("この環境には文字コード（シフトJIS）を変換する機能がないため、レシピファイルを開けません。");
inline const QString Unfinished =
    QStringLiteral("このファイルには中断された変更が残っていますが、書き込みできないため開けません。");
// %1: the file beside the recipe file, %2: what was not done.
inline const QString Foreign =
    QStringLiteral("レシピファイルの横にある「%1」は、"
                   "ゼルモラが作ったファイルではありません（ほかのユーザーのファイルか、リンクです）。"
                   "レシピを守るため、%2。「%1」を移動するか削除してから、もう一度お試しください。");
inline const QString PrintFailed = QStringLiteral("印刷できませんでした。");
inline const QString PrintOverRecipes = QStringLiteral("開いているレシピファイルには印刷できません。");

// Before storing a recipe with characters the file cannot hold; unkept: "caption: characters" lines.
inline QString unkeptQuestion(const QStringList& unkept)
{
    return QStringLiteral("次の文字はレシピファイルに保存できません。\n\n%1\n\n"
                          "「?」にして保存しますか？\n「いいえ」を選ぶと、保存せずに編集に戻ります。")
        .arg(unkept.join(QLatin1Char('\n')));
}

// The changes made so a text fits the file, each in brackets: 「½ → 1/2」「♥ を削除」.
inline QString conversionText(const QList<zelmora::cp932::Substitution>& changes)
{
    QString text;
    for (const zelmora::cp932::Substitution& c : changes) {
        const QString from = zelmora::cp932::shownCharacter(c.from);
        text += c.dropped() ? QStringLiteral("「%1 を削除」").arg(from)
                            : QStringLiteral("「%1 → %2」").arg(from, zelmora::cp932::shownCharacter(c.to));
    }
    return text;
}

// What a path names that is no regular file, for the messages that refuse it.
inline QString kindName(zelmora::FileKind kind)
{
    switch (kind) {
    case zelmora::FileKind::Folder:
        return QStringLiteral("フォルダー");
    case zelmora::FileKind::Fifo:
        return QStringLiteral("名前付きパイプ（FIFO）");
    case zelmora::FileKind::Device:
        return QStringLiteral("デバイス");
    case zelmora::FileKind::Socket:
        return QStringLiteral("ソケット");
    case zelmora::FileKind::Missing:
    case zelmora::FileKind::Regular:
    case zelmora::FileKind::Other:
        break;
    }
    return QStringLiteral("特殊なファイル");
}
// A folder, a FIFO or a device chosen as the recipe file.
inline QString notARecipeFile(zelmora::FileKind kind)
{
    return QStringLiteral("%1はレシピファイルとして開けません。").arg(kindName(kind));
}
} // namespace msg
