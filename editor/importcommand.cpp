/*
 * Imports recipes from a saved web page or JSON file into the open recipe file. importRecipes
 * stores the recipe on screen and asks for a file through a dialog it makes once and keeps. It
 * reads the recipes and checks that they all fit. Each recipe is appended after being made
 * storable, and the first one added is then shown. Finally it reports how many recipes were added
 * and, through issueLines, what changed in each; problemText words a read that yields no recipe.
 */
#include "editor/importcommand.h"

#include "editor/messages.h"
#include "editor/session.h"
#include "platform/commondialog.h"
#include "platform/messagebox.h"
#include "platform/objectnames.h"
#include "recipeweb/field_report.h"
#include "recipeweb/schema_import.h"
#include "store/oledate.h"
#include "store/source_file.h"
#include "store/storable_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

namespace
{

const QString kTitle = QStringLiteral("レシピの取り込み");

// Why a file gave no recipe, in the editor's words.
QString problemText(const zelmora::Error& error, const zelmora::web::ImportedRecipes& found)
{
    using Code = zelmora::Error::Code;
    // The error code decides the message; codes not listed fall through to the not-found text
    // below.
    switch (error.code) {
    case Code::OpenFailed:
    case Code::ReadFailed:
        return msg::ReadFailed;
    case Code::NotAFile:
        return QStringLiteral("ファイルではなく%1です。").arg(msg::kindName(zelmora::fileKindAt(error.path)));
    case Code::TooLarge:
        // The byte limit is shown in whole MiB: shifting right by 20 divides by 1048576 and drops
        // any remainder.
        return QStringLiteral("ファイルが大きすぎます（%1 MiB まで）。").arg(zelmora::web::MAX_PAGE_BYTES >> 20);
    case Code::Unsupported:
        // An empty charset means none was detected, as opposed to one detected but not supported.
        if (found.charset.isEmpty())
            return QStringLiteral("このページの文字コードを判別できませんでした。UTF-8、Shift_JIS、EUC-JP "
                                  "のページを取り込めます。");
        return QStringLiteral("このページの文字コード（%1）には対応していません。UTF-8、Shift_JIS、EUC-JP "
                              "のページを取り込めます。")
            .arg(found.charset);
    case Code::BadContent:
        if (found.mhtml)
            return QStringLiteral("1 つのファイルに保存されたページ（MHTML）が壊れています。");
        return QStringLiteral("レシピのデータ（JSON）が壊れています。");
    default:
        break;
    }
    // Reached for unlisted codes, including a read that succeeded but found no recipe.
    if (found.mhtml)
        return QStringLiteral(
            "レシピが見つかりませんでした。ブラウザーは 1 つのファイルに保存するページからレシピのデータ"
            "（JSON-LD）を含むスクリプトを省きます。「ウェブページ、完全」か「ウェブページ、HTML "
            "のみ」で保存したページを取り込んでください。");
    return QStringLiteral("レシピが見つかりませんでした。");
}

// The lines that say which fields of recipe n were converted, lost lines, were cut or got "?".
QStringList issueLines(int n, const zelmora::RecipeRecord& rec, const QList<zelmora::web::DroppedLines>& dropped,
                       const QList<zelmora::cp932::FieldConversion>& conversions)
{
    // Converted, cut and replaced fields each join into one line per recipe; each field that lost
    // lines gets a line of its own.
    QStringList converted, lost, cut, replaced;
    for (const zelmora::cp932::FieldConversion& c : conversions)
        if (!c.changes.isEmpty())
            converted << c.field->captionText() + msg::conversionText(c.changes);
    for (const zelmora::web::FieldIssue& issue : zelmora::web::fieldIssues(rec, dropped)) {
        const QString caption = QString::fromUtf16(issue.field->caption);
        // A field of 12 lines of which 10 were kept reads "12 行のうち 10 行を取り込み、2 行を省きました".
        if (issue.lines > 0)
            lost << QStringLiteral("%1: %2 行のうち %3 行を取り込み、%4 行を省きました。")
                        .arg(caption)
                        .arg(issue.lines)
                        .arg(issue.keptLines)
                        .arg(issue.lines - issue.keptLines);
        if (issue.cut)
            cut << caption;
        if (!issue.replaced.isEmpty())
            replaced << QStringLiteral("%1「%2」").arg(caption, zelmora::cp932::shownCharacter(issue.replaced));
    }
    QStringList lines;
    const QString who = QStringLiteral("%1 番（%2）").arg(n).arg(zelmora::shownText(rec.DishName));
    if (!converted.isEmpty())
        lines << QStringLiteral("%1: 保存できない文字を変えました（%2）。")
                     .arg(who, converted.join(QStringLiteral("、")));
    for (const QString& line : std::as_const(lost))
        lines << QStringLiteral("%1: %2").arg(who, line);
    if (!cut.isEmpty())
        lines << QStringLiteral("%1: %2 を欄の幅で切りました。").arg(who, cut.join(QStringLiteral("、")));
    if (!replaced.isEmpty())
        lines << QStringLiteral("%1: %2 の文字を「?」にしました。").arg(who, replaced.join(QStringLiteral("、")));
    return lines;
}

} // namespace

ImportCommand::ImportCommand(EditorSession& session)
    : QObject(session.window()), session_(session), store_(session.store())
{
}

void ImportCommand::importRecipes()
{
    if (session_.refuseWithoutFile())
        return;
    // The recipe on screen is stored first, as paging does; a failed store keeps it on screen.
    if ((session_.CurrentRecord() != 0 || store_.RecordCount() == 0) && !session_.StoreCurrent())
        return;

    if (!dialog_) {
        dialog_ = new platform::CommonDialog(session_.window());
        dialog_->setObjectName(QString::fromLatin1(objname::ImportDialog));
        dialog_->setTitle(kTitle);
        dialog_->setFilter(QStringLiteral("Web ページと JSON (*.html;*.htm;*.mhtml;*.mht;*.json;*.jsonld)|"
                                          "*.html;*.htm;*.mhtml;*.mht;*.json;*.jsonld|"
                                          "すべてのファイル (*)|*"));
        dialog_->setFilterIndex(1);
    }
    if (!dialog_->showOpen(session_.window()))
        return;
    const QString path = dialog_->fileName();

    // The wait cursor covers only the read and is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    zelmora::web::ImportedRecipes found;
    zelmora::Error error;
    const bool read = zelmora::web::recipesFromFile(path, zelmora::oleNow(), &found, &error);
    QApplication::restoreOverrideCursor();
    const QString fileName = QFileInfo(path).fileName();
    if (!read || found.recipes.isEmpty()) {
        platform::messageBox(
            QStringLiteral("%1 からは取り込めませんでした。\n%2").arg(fileName, problemText(error, found)),
            platform::Exclamation, kTitle, session_.window());
        return;
    }
    // The whole batch is refused when it would pass MAX_RECORDS, so nothing is appended in part at
    // this point.
    if (store_.RecordCount() + found.recipes.size() > zelmora::MAX_RECORDS) {
        platform::messageBox(msg::Full, platform::Exclamation, msg::Title, session_.window());
        return;
    }

    // Appended recipes are numbered after the file's last one, so first is the number the first of
    // them gets.
    const int first = store_.RecordCount() + 1;
    QStringList issues;
    int added = 0;
    for (qsizetype i = 0; i < found.recipes.size(); ++i) {
        zelmora::RecipeRecord rec = found.recipes[i];
        const QList<zelmora::cp932::FieldConversion> conversions = zelmora::cp932::makeStorable(rec);
        // A failed append stops the loop; the recipes already appended stay, and the rest are
        // counted below as not imported.
        if (!store_.AppendRecord(rec))
            break;
        ++added;
        // RecordCount after the append is this recipe's number; value(i) gives an empty list when
        // found.dropped has no entry i.
        issues << issueLines(store_.RecordCount(), rec, found.dropped.value(i), conversions);
    }
    // With nothing appended, no summary is shown.
    if (added > 0)
        session_.GetRecord(first);
    else
        return;

    QString text = QStringLiteral("%1 から %2 件のレシピを取り込みました（%3 番").arg(fileName).arg(added).arg(first);
    // With first 5 and added 3 the text ends "（5 番～7 番）。"; with a single recipe it ends "（5 番）。".
    text += added > 1 ? QStringLiteral("～%1 番）。").arg(first + added - 1) : QStringLiteral("）。");
    if (added < found.recipes.size())
        text += QStringLiteral("\n%1 件は取り込めませんでした。").arg(found.recipes.size() - added);
    if (!issues.isEmpty())
        text += QStringLiteral("\n\n") + issues.join(QLatin1Char('\n'));
    // The exclamation icon is used only when some recipe has issue lines.
    platform::messageBox(text, issues.isEmpty() ? platform::OkOnly : platform::Exclamation, kTitle, session_.window());
}
