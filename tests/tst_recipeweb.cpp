// Recipes from saved web pages and JSON-LD files, and our pages read back by a real recipe
// library: the fixtures in tests/recipeweb/ are small hand-made pages, real pages as their
// sites served them (delishkitchen.tv, justonecookbook.com, 24kitchen.nl; saved from a public
// collection of recipe test pages, their scripts and styles left out), real saved pages in the
// character sets Japanese sites use, and MHTML files as Chromium saves them (make_mhtml.py
// made them).
#include "platform/objectnames.h"
#include "recipeweb/kind_table.h"
#include "recipeweb/schema_export.h"
#include "recipeweb/schema_import.h"
#include "store/oledate.h"
#include "store/recipe_file.h"
#include "store/text_fields.h"
#include "tests/editorfixture.h"
#include "tests/testsupport.h"
#include "zlrtool/zlrtool.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace zelmora;
using namespace testsupport;

namespace
{

// Joins the fixture folder, fixed at build time, with a name. Passing "." gives the folder itself,
// which the "a folder" row relies on to get a path that is no regular file.
QString fixturePath(const QString& name)
{
    return QStringLiteral(ZELMORA_WEB_FIXTURES "/") + name;
}

// Reads every record of a recipe file into a list. Records are numbered from 1 to recordCount
// inclusive. If the file cannot be opened, the list comes back empty, so a caller that checks the
// size sees 0 rather than an error.
QList<RecipeRecord> readAll(const QString& path)
{
    QList<RecipeRecord> list;
    RecipeFile f;
    if (!f.openForReading(path))
        return list;
    for (int n = 1; n <= f.recordCount(); ++n) {
        RecipeRecord rec;
        f.readRecord(n, rec);
        // Walks all text fields through their member pointers and drops trailing spaces, so
        // comparisons see the text without any trailing blanks the stored record may carry.
        for (const TextField& t : TEXT_FIELDS)
            rec.*t.member = trimTrailingSpaces(rec.*t.member);
        list << rec;
    }
    return list;
}

// Compares fields in their shown form. The expected texts in this file break lines with "\n",
// while records as built in canonicalRecipes hold CR LF.
QString shown(const QString& stored)
{
    return shownText(stored);
}

// Converts the time to the machine's local zone before making the OLE date, because the store
// keeps local wall-clock times. For example, 09:30 at UTC+9 (the single.html row) is first shifted
// to whatever 00:30 UTC is locally.
double oleAt(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    return toOleDate(local.date(), local.time());
}

// Recipes in the form an import gives them, for the way out and back.
QList<RecipeRecord> canonicalRecipes()
{
    // The first record covers section captions, markup characters in a note, a quoted word, a
    // decimal "1.5" that must not be read as a step number, a nutrient line without a value, and a
    // Note2 holding source, author, yield and times.
    RecipeRecord a;
    a.DishName = QStringLiteral("肉じゃが");
    a.DishKind = 4;
    a.Note1 = QStringLiteral("甘辛い定番。\r\n翌日もおいしい a < b & c");
    a.Ingredients = QStringLiteral("牛肉 200g\r\nじゃがいも 3個");
    a.Method = QStringLiteral("【下ごしらえ】\r\n1. 切る。\r\n【煮る】\r\n2. 鍋で\"煮る\"。\r\n3. 1.5倍にする。");
    a.Nutrients = QStringLiteral("エネルギー: 450 kcal\r\n食塩相当量: 2.1 g\r\n薄味");
    a.Note2 = QStringLiteral("出典: https://recipes.example/1\r\n作者: 山田\r\n分量: 4人分\r\n"
                             "準備 10分 / 調理 1時間5分\r\n冷蔵で2日");
    // CreatedOn is set explicitly so that the round trip can compare it exactly. Only UpdatedOn is
    // left for the import to overwrite.
    a.CreatedOn = oleAt(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)));
    RecipeRecord b;
    // A name with "<" and "&" in it checks that exporters escape markup, and that readers give the
    // text back unchanged.
    b.DishName = QStringLiteral("湯 < 1L & 塩");
    b.DishKind = 0;
    b.Ingredients = QStringLiteral("水 1L");
    b.Method = QStringLiteral("1. 沸かす。");
    b.CreatedOn = oleAt(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    RecipeRecord c;
    // The third record has a name and a kind but no texts, so exporters must cope with every text
    // field being empty.
    c.DishName = QStringLiteral("ケーキ");
    c.DishKind = 21;
    c.CreatedOn = oleAt(QDateTime(QDate(2026, 7, 1), QTime(0, 0, 0)));
    // OLE dates count days, so UpdatedOn comes out one day after CreatedOn. That keeps the two
    // values distinct in every record.
    for (RecipeRecord* r : {&a, &b, &c})
        r->UpdatedOn = r->CreatedOn + 1;
    return {a, b, c};
}

} // namespace

// EditorFixture is inherited privately; it provides the editor helpers these tests use, such as
// dir_, dialogs_, messages_, open, trigger, child, page and name.
class TestRecipeWeb : public QObject, private EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init and cleanup around every test function and every data row, so each row
    // starts from what setUpEditor builds.
    void init() { setUpEditor(); }
    void cleanup() { tearDownEditor(); }

    void findsAndMapsRecipes_data();
    void findsAndMapsRecipes();
    void refusesFilesWithoutUsableRecipe_data();
    void refusesFilesWithoutUsableRecipe();
    void kindTable_data();
    void kindTable();
    void pageStructureKept_data();
    void pageStructureKept();
    void fullFieldsKeepWholeLines_data();
    void fullFieldsKeepWholeLines();
    void editorSaysLinesLeftOut();
    void importWebAppendsAndReports();
    void importWebLeavesFileAsItWas();
    void importWebReadsPagesAsSaved_data();
    void importWebReadsPagesAsSaved();
    void importWebConvertsCharacters_data();
    void importWebConvertsCharacters();
    void schemaExportImportsBackFieldByField();
    void schemaJsonSpellsStrings_data();
    void schemaJsonSpellsStrings();
    void pageSectionsUnderCaptions_data();
    void pageSectionsUnderCaptions();
    void exportedPagesReadByRecipeScrapers();
    void editorImportsAndShowsFirst();
    void editorSaysWhyAnMhtmlFileGaveNothing_data();
    void editorSaysWhyAnMhtmlFileGaveNothing();
    void importDialogNamesItsTypesOnce();
    void editorImportReportsConversions();
};

// The index column picks one recipe when a file holds several, and count is the number of recipes
// the file must give. The text columns hold each field in its shown form.
void TestRecipeWeb::findsAndMapsRecipes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("note1");
    QTest::addColumn<QString>("note2");
    QTest::addColumn<QString>("nutrients");

    // Entities and tags inside texts, a step number of the page's own, a decimal that is no
    // step number, a zero total time, a bare yield, the page's canonical address.
    QTest::newRow("JSON-LD object") << "single.html" << 0 << 1 << "肉じゃが & ごはん" << 4
                                    << "牛肉 200g\nじゃがいも 3個\n玉ねぎ 1個"
                                    << "1. 材料を切る。\n2. 鍋で炒め、だしを1.5倍に して煮る。\n3. 器に盛る。"
                                    << "甘辛い定番のおかず。\n翌日も\"おいしい\"。"
                                    << "出典: https://recipes.example/nikujaga\n作者: 山田 花子\n分量: 4人分\n"
                                       "準備 10分 / 調理 1時間5分"
                                    << "エネルギー: 450 kcal\nたんぱく質: 20 g\nナトリウム: 900 mg";
    // @graph, a list @type, an @id reference, sections; a broken block beside it is skipped.
    QTest::newRow("@graph with sections")
        << "graph.html" << 0 << 1 << "ほうれん草のおひたし" << 17 << "ほうれん草 1束\nかつお節 適量"
        << "【下ごしらえ】\n1. 洗う。\n2. ゆでる。\n【仕上げ】\n3. 水気を絞って切る。"
        << ""
        << "出典: https://blog.example/p/7\n作者: 佐藤\n分量: 2人分"
        << "";
    // two.html holds two recipes; this row checks the first, with kind 22.
    QTest::newRow("array, first") << "two.html" << 0 << 2 << "白玉だんご" << 22 << "白玉粉 100g"
                                  << "1. こねる。\n2. ゆでる。"
                                  << ""
                                  << ""
                                  << "";
    // The second recipe of two.html names two different kinds, so its kind falls back to 0.
    QTest::newRow("array, nested, two kinds") << "two.html" << 1 << 2 << "みそ汁" << 0 << "みそ 大さじ2"
                                              << "1. だしを取る。\n2. みそを溶く。"
                                              << ""
                                              << ""
                                              << "";
    // A page with no JSON-LD, only microdata attributes, must still give the same fields.
    QTest::newRow("microdata") << "microdata.html" << 0 << 1 << "卵焼き" << 0 << "卵 3個\n砂糖 大さじ1"
                               << "1. 卵を溶く。\n2. 焼きながら巻く。"
                               << "お弁当に。"
                               << "作者: 鈴木\n調理 15分"
                               << "エネルギー: 220 kcal";
    // The page declares its own character set, and the name must survive decoding exactly,
    // including its circled digit and wave dash.
    QTest::newRow("Shift_JIS") << "sjis.html" << 0 << 1 << "①鶏の照り焼き～" << 6 << "鶏もも肉 1枚\nしょうゆ 大さじ2"
                               << "1. 焼く。\n2. たれを絡める。"
                               << ""
                               << ""
                               << "";
    QTest::newRow("EUC-JP") << "eucjp.html" << 0 << 1 << "鯖の味噌煮" << 3 << "鯖 2切れ\n味噌 大さじ2"
                            << "1. 煮る。"
                            << ""
                            << ""
                            << "";
    // A bare .json file rather than an HTML page, with the recipe nested below the top level.
    QTest::newRow("JSON, nested") << "nested.json" << 0 << 1 << "冷ややっこ" << 8 << "豆腐 1丁"
                                  << "1. 切る。\n2. 盛る。"
                                  << ""
                                  << ""
                                  << "";
}

// Imports each fixture with a fixed "now" and compares every text field in its shown form. It also
// checks which dates come from the page, and how many notes the import leaves.
void TestRecipeWeb::findsAndMapsRecipes()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(int, count);
    // A fixed "now" lets UpdatedOn, and any CreatedOn taken from "now", be compared exactly.
    const double now = oleAt(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    web::ImportedRecipes found;
    zelmora::Error error;
    // The call must succeed and must also leave error.code at None, so a success never carries a
    // stale error.
    QVERIFY(web::recipesFromFile(fixturePath(file), now, &found, &error));
    QCOMPARE(int(error.code), int(zelmora::Error::Code::None));
    QCOMPARE(found.recipes.size(), count);
    const RecipeRecord& r = found.recipes[index];
    QTEST(shown(r.DishName), "name");
    QTEST(int(r.DishKind), "kind");
    QTEST(shown(r.Ingredients), "ingredients");
    QTEST(shown(r.Method), "method");
    QTEST(shown(r.Note1), "note1");
    QTEST(shown(r.Note2), "note2");
    QTEST(shown(r.Nutrients), "nutrients");
    // UpdatedOn is always the time of the import, even when the page gives its own dates.
    QCOMPARE(r.UpdatedOn, now);
    // Only single.html carries a creation date, 09:30 on 5 March 2024 at UTC+9. Every other page
    // gets "now" as its CreatedOn.
    if (file == QLatin1String("single.html"))
        QCOMPARE(r.CreatedOn, oleAt(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone(9 * 3600))));
    else
        QCOMPARE(r.CreatedOn, now);
    // graph.html is the only fixture with a broken JSON-LD block beside its good one. Skipping
    // that block leaves exactly one note.
    QCOMPARE(found.notes.size(), file == QLatin1String("graph.html") ? 1 : 0);
}

// A path containing "/" is used as it stands. A bare name is created in the temporary folder by
// the test method, empty or grown to 50 MB.
void TestRecipeWeb::refusesFilesWithoutUsableRecipe_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    using Code = zelmora::Error::Code;
    QTest::newRow("no recipe") << fixturePath("none.html") << int(Code::NotFound);
    QTest::newRow("broken JSON-LD") << fixturePath("broken.html") << int(Code::BadContent);
    QTest::newRow("broken JSON") << fixturePath("broken.json") << int(Code::BadContent);
    QTest::newRow("unknown charset") << fixturePath("koi8.html") << int(Code::Unsupported);
    QTest::newRow("missing") << fixturePath("missing.html") << int(Code::OpenFailed);
    // fixturePath(".") is the fixture folder itself, which must be refused as NotAFile before any
    // read is tried.
    QTest::newRow("a folder") << fixturePath(".") << int(Code::NotAFile);
    // /dev/zero is no regular file, so it must be refused as NotAFile rather than read without
    // end.
    QTest::newRow("a device") << "/dev/zero" << int(Code::NotAFile);
    // A 50,000,000-byte file must be refused as TooLarge.
    QTest::newRow("50 MB") << "big.html" << int(Code::TooLarge);
    // An empty file counts as a page without a recipe (NotFound), not as broken content.
    QTest::newRow("empty") << "empty.html" << int(Code::NotFound);
}

// Checks that each unusable source fails with its own error code, that the error names the path as
// passed, and that no recipes are left behind.
void TestRecipeWeb::refusesFilesWithoutUsableRecipe()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    // Bare names from the data rows become real files in the temporary folder. file is then
    // replaced with their full path, so error.path can be compared with it.
    if (!file.contains(QLatin1Char('/'))) {
        QFile f(dir_->filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize grows the still-empty file to 50,000,000 bytes.
        if (file == QLatin1String("big.html"))
            QVERIFY(f.resize(50'000'000));
        file = f.fileName();
    }
    web::ImportedRecipes found;
    zelmora::Error error;
    // now is 0 because no recipe is expected, so no date is ever compared.
    QVERIFY(!web::recipesFromFile(file, 0, &found, &error));
    QCOMPARE(int(error.code), code);
    QCOMPARE(error.path, file);
    QVERIFY(found.recipes.isEmpty());
    // Every refusal must explain itself, through either a detail text or a system error number.
    QVERIFY(!error.detail.isEmpty() || error.systemError != 0);
}

// Each row pins one rule of web::kindFor, and the expected numbers are kind codes from its table.
// Categories are tried before keywords. Two different kinds give 0. A more specific kind wins over
// a broader one. Only whole words or word endings match.
void TestRecipeWeb::kindTable_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<int>("kind");
    QTest::newRow("kind's own name") << QStringList{"煮込み（和風）"} << QStringList{} << 15;
    QTest::newRow("table word, any case") << QStringList{"Beef"} << QStringList{} << 4;
    QTest::newRow("half-width katakana") << QStringList{"ｽｰﾌﾟ"} << QStringList{} << 11;
    // Categories naming two different kinds give 0, and the keyword "パスタ" does not settle the
    // question.
    QTest::newRow("two kinds: none") << QStringList{"魚", "牛肉"} << QStringList{"パスタ"} << 0;
    QTest::newRow("category decides before keywords") << QStringList{"豆腐"} << QStringList{"パスタ"} << 8;
    // "主菜" alone counts as naming no particular kind, so the keyword decides (13). Compare "main
    // dish alone", where a keyword naming nothing leaves it at 25.
    QTest::newRow("keywords when categories name none") << QStringList{"主菜"} << QStringList{"パスタ"} << 13;
    QTest::newRow("specific dessert wins") << QStringList{"デザート", "ケーキ"} << QStringList{} << 21;
    // "牛肉" only begins this name, so it gives no match. Only a kind word at the end counts, as the
    // two "ending" rows that follow show.
    QTest::newRow("part of a word is no match") << QStringList{"牛肉のしぐれ煮"} << QStringList{} << 0;
    QTest::newRow("plural") << QStringList{"Soups"} << QStringList{} << 11;
    // Both words are known; the table ranks poultry (6) above vegetables.
    QTest::newRow("poultry before vegetables") << QStringList{"Poultry", "Vegetables"} << QStringList{} << 6;
    // Fish (3) outranks the frying category, whatever their order in the list.
    QTest::newRow("fish before fried") << QStringList{"揚げ物", "えび"} << QStringList{} << 3;
    QTest::newRow("a site's Japanese category") << QStringList{"野菜のおかず"} << QStringList{} << 17;
    QTest::newRow("dish name ending in its kind") << QStringList{"本格バターチキンカレー"} << QStringList{} << 19;
    QTest::newRow("Japanese ending") << QStringList{"ポテトサラダ"} << QStringList{} << 18;
    QTest::newRow("English ending after a space") << QStringList{"Chicken Soup"} << QStringList{} << 11;
    // With no more specific kind named anywhere, "主菜" gives 25. "Side Dish" in the next row gives
    // the same code.
    QTest::newRow("main dish alone") << QStringList{"主菜"} << QStringList{"和食"} << 25;
    QTest::newRow("side dish, English") << QStringList{"Side Dish"} << QStringList{} << 25;
}

// The third argument of kindFor is passed empty, so only categories and keywords decide the
// result.
void TestRecipeWeb::kindTable()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, keywords);
    QTEST(web::kindFor(categories, keywords, {}), "kind");
}

// The page column holds either a fixture name, or inline JSON starting with "{" that the test
// method writes to a file. The field column is a TEXT_FIELDS key. lines lists the expected start
// of every line.
void TestRecipeWeb::pageStructureKept_data()
{
    // Each expected line is the start of the field's line at its place; the field has no other.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("lines");
    // Group names that only the page's list shows, between its items.
    QTest::newRow("DELISH KITCHEN groups")
        << "delishkitchen_2.html"
        << "Ingredients" << QStringList{"ベーコン 2枚",     "ごぼう 80g", "玉ねぎ 1/4個(50g)", "有塩バター 10g",
                                        "薄力粉 大さじ1/2", "牛乳 200cc", "【☆調味料】",       "コンソメ 小さじ1/3",
                                        "塩 小さじ1/3",     "水 200cc",   "【仕上げ】",        "黒こしょう 少々"};
    // The first group's name too; the list's notes are written differently in the page's data.
    QTest::newRow("Just One Cookbook groups")
        << "justonecookbook.html"
        << "Ingredients"
        << QStringList{"【For the Steamed Rice】", "2¼ cups uncooked", "2½ cups water",  "【For Seasoning the Rice】",
                       "3 Tbsp soy sauce",         "1 Tbsp sugar",     "1 Tbsp roasted", "¼ tsp Diamond",
                       "【For the Glaze】",        "1 Tbsp soy sauce", "1 tsp roasted"};
    // Steps as one text: the recipe's title is no step, the tip goes to the note.
    QTest::newRow("24Kitchen title and tip, steps")
        << "twentyfourkitchen_1.html"
        << "Method"
        << QStringList{
               "1. Verwarm de plantaardige", "2. Zeef", "3. Dek", "4. Verwarm de olie", "5. Roer", "6. Bak", "7. Laat"};
    // The same page as the row above: the tip taken out of the steps lands in Note2 after source,
    // author, yield and times.
    QTest::newRow("24Kitchen title and tip, note")
        << "twentyfourkitchen_1.html"
        << "Note2"
        << QStringList{"出典: https://www.24kitchen.nl/recepten/vegan-oliebollen",
                       "作者: 24Kitchen",
                       "分量: 4 persons",
                       "準備 30分 / 合計 30分",
                       "Tip: voeg smaakmakers toe",
                       "Liever krentenbollen? Voeg"};
    // Section names and "Stap 1:" lines of the page's own numbering.
    QTest::newRow("24Kitchen sections")
        << "twentyfourkitchen_2.html"
        << "Method"
        << QStringList{"【Pizzadeeg】", "1. Schil",         "2. Los",       "3. Voeg",  "【Bavette grillen】",
                       "4. Bereid",     "【Opbouw pizza】", "5. Breng",     "6. Snijd", "7. Bestrooi",
                       "8. Meng",       "9. Bestrooi",      "【Serveren】", "10. Ris",  "11. Inspiratie"};
    // HowToTip, and a step that is plainly a tip.
    const QString tips = QStringLiteral(
        R"({"@type": "Recipe", "name": "冷やし鉢", "recipeInstructions": [{"@type": "HowToStep", "text": "切る。"},
            {"@type": "HowToTip", "text": "冷やすとおいしい。"}, {"@type": "HowToStep", "text": "【ポイント】強火で。"},
            {"@type": "HowToStep", "text": "盛る。"}]})");
    // The HowToTip and the step starting with "【ポイント】" are taken out of the steps, and the
    // remaining two steps are numbered 1 and 2.
    QTest::newRow("HowToTip, steps") << tips << "Method" << QStringList{"1. 切る。", "2. 盛る。"};
    // A HowToTip is written as "ポイント: " plus its text. A step that is itself a captioned tip is
    // moved to Note2 as it stands.
    QTest::newRow("HowToTip, note") << tips << "Note2"
                                    << QStringList{"ポイント: 冷やすとおいしい。", "【ポイント】強火で。"};
}

// Imports one page or inline recipe, then checks that the chosen field has exactly the expected
// number of lines and that each line starts with its expected prefix.
void TestRecipeWeb::pageStructureKept()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QStringList, lines);
    // Inline JSON in the data row is written to page.json in the temporary folder, because
    // recipesFromFile only reads files.
    if (page.startsWith(QLatin1Char('{'))) {
        QFile f(dir_->filePath("page.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(page.toUtf8());
        page = f.fileName();
    } else {
        page = fixturePath(page);
    }
    web::ImportedRecipes found;
    QVERIFY(web::recipesFromFile(page, 0, &found));
    QCOMPARE(found.recipes.size(), 1);
    // Finds the field by its key, so a row can name any text field as a string.
    const TextField* t = std::find_if(TEXT_FIELDS.begin(), TEXT_FIELDS.end(),
                                      [&](const TextField& f) { return QLatin1String(f.key) == field; });
    const QStringList got = shown(found.recipes.first().*t->member).split(QLatin1Char('\n'));
    // Equal sizes prove the field holds no lines beyond those listed. The prefix check that
    // follows pins only the start of each line, since the real pages' lines are long.
    QCOMPARE(got.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(got[i].startsWith(lines[i]), qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(got[i])));
}

// Rows give a field, a JSON recipe, its line count, the lines kept and the last kept line. Widths
// follow from the numbers: the ingredients row fits 117 lines of 15 bytes in 2000, since 117×15 +
// 116×2 = 1987, and 118 lines would need 2004. The method rows fit 10000 bytes.
void TestRecipeWeb::fullFieldsKeepWholeLines_data()
{
    // A field with more lines than its width holds keeps whole lines (CR LF between them, code
    // page 932 bytes); the store's own cut at the width would end inside the next line.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("recipe");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("lastKept");
    // Builds a recipe whose ingredient list has n lines, numbered from 1 through the printf
    // format. For example, "材料001 大さじ1" takes 15 bytes in code page 932.
    auto ingredients = [](const char* format, int n) {
        QStringList items;
        for (int i = 1; i <= n; ++i)
            items << QString::asprintf(format, i);
        return QJsonObject{
            {"@type", "Recipe"}, {"name", "多い"}, {"recipeIngredient", QJsonArray::fromStringList(items)}};
    };
    // Compact JSON keeps the file small; only its content matters to the import.
    auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    // 15 bytes a line: 117 lines and their breaks take 1987 bytes.
    QTest::newRow("ingredients") << "Ingredients" << json(ingredients("材料%03d 大さじ1", 399)) << 399 << 117
                                 << "材料117 大さじ1";
    // Measured as stored: ½ becomes 1/2, so each line takes 17 bytes and 105 lines fit.
    QTest::newRow("ingredients, converted")
        << "Ingredients" << json(ingredients("材料%03d ½カップ", 200)) << 200 << 105 << "材料105 1/2カップ";
    // 12 bytes a line: 143 lines take the 2000 bytes to the last.
    QTest::newRow("ingredients, filled exactly")
        << "Ingredients" << json(ingredients("材料%03d 少々", 200)) << 200 << 143 << "材料143 少々";
    // Numbered steps of 20 bytes: 374 lines take 9988 bytes of the 10000.
    QJsonArray steps;
    // 500 identical steps. With "N. " prefixes of 3, 4 or 5 bytes, 374 of them plus CR LF take
    // 9988 bytes, and step 375 would need 27 more.
    for (int i = 0; i < 500; ++i)
        steps.append(QStringLiteral("弱火でじっくり煮る。"));
    QTest::newRow("method") << "Method" << json({{"@type", "Recipe"}, {"name", "長い"}, {"recipeInstructions", steps}})
                            << 500 << 374 << "374. 弱火でじっくり煮る。";
    // A section's name that would end the field goes with its steps: 374 steps and
    // "【仕上げ】" take the 10000 bytes to the last.
    QJsonArray sectioned = steps;
    // Cut to the 374 steps that leave 12 bytes free. That is exactly room for the section name and
    // its CR LF, but not for its first step "375. 盛る。". So 376 lines are offered and 374 kept.
    while (sectioned.size() > 374)
        sectioned.removeLast();
    // The section is appended as a HowToSection whose itemListElement holds a bare string, not a
    // HowToStep.
    sectioned.append(
        QJsonObject{{"@type", "HowToSection"}, {"name", "仕上げ"}, {"itemListElement", QJsonArray{"盛る。"}}});
    QTest::newRow("method, section name without its steps")
        << "Method" << json({{"@type", "Recipe"}, {"name", "長い"}, {"recipeInstructions", sectioned}}) << 376 << 374
        << "374. 弱火でじっくり煮る。";
    // One line wider than the field is kept, and the store cuts it at a character.
    QTest::newRow("first line wider than the field")
        << "Note1" << json({{"@type", "Recipe"}, {"name", "幅"}, {"description", QString(300, QChar(0x3042)) + "\nい"}})
        << 2 << 1 << QString(250, QChar(0x3042));
}

// Runs import-web on the generated recipe into a new file. It checks the report line about lines
// left out, then reads the stored field back to count its lines and compare its last line.
void TestRecipeWeb::fullFieldsKeepWholeLines()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, recipe);
    QFETCH(int, lines);
    QFETCH(int, kept);
    QFETCH(QString, lastKept);
    const QString page = dir_->filePath("page.json");
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(recipe);
    }
    const QString target = dir_->filePath("new.zlr");
    // Leaving lines out is not a failure: the tool still exits with Ok and only reports on
    // standard error.
    const ProgramResult r = runZlrtool({"import-web", page, target});
    QCOMPARE(r.status, int(zlrtool::Ok));
    // The report names the source path, the record number within that source, the field key, and
    // the counts. For example: "117 of 399 lines imported, 282 left out".
    QVERIFY2(r.err.contains(QStringLiteral("zlrtool: %1: recipe 1: %2: %3 of %4 lines imported, %5 left out")
                                .arg(page, field)
                                .arg(kept)
                                .arg(lines)
                                .arg(lines - kept)),
             qPrintable(r.err));
    const TextField* t = std::find_if(TEXT_FIELDS.begin(), TEXT_FIELDS.end(),
                                      [&](const TextField& f) { return QLatin1String(f.key) == field; });
    // Reads the stored record back, so the check covers what the store really kept and not just
    // what the import meant to write.
    const QStringList stored = shown(readAll(target).first().*t->member).split(QLatin1Char('\n'));
    QCOMPARE(stored.size(), kept);
    QCOMPARE(stored.last(), lastKept);
}

void TestRecipeWeb::editorSaysLinesLeftOut()
{
    // fixture(1) holds one record, so the imported recipe becomes number 2 in the message.
    open(fixture(1));
    QStringList items;
    for (int i = 1; i <= 399; ++i)
        items << QString::asprintf("材料%03d 大さじ1", i);
    const QString page = dir_->filePath("many.json");
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"@type", "Recipe"},
                                          {"name", "多い"},
                                          {"recipeIngredient", QJsonArray::fromStringList(items)}})
                    .toJson());
    }
    // The queued reply stands in for the file chosen in the open dialog that ImportWeb shows.
    dialogs_->replies << page;
    trigger(objname::editor::ImportWeb);
    QVERIFY2(messages_->texts().last().endsWith(
                 QStringLiteral("\n\n2 番（多い）: 材料・分量: 399 行のうち 117 行を取り込み、282 行を省きました。")),
             qPrintable(messages_->texts().last()));
    QVERIFY(child<QPlainTextEdit>(objname::editor::Ingredients)
                ->toPlainText()
                .endsWith(QStringLiteral("\n材料117 大さじ1")));
}

// Imports good and bad sources in one run into a file that already holds two recipes. The run
// fails for the bad sources, yet still appends the good ones in order, reports each change made to
// a field, and leaves the old bytes in place.
void TestRecipeWeb::importWebAppendsAndReports()
{
    // A name of 21 double-byte characters and characters code page 932 cannot hold.
    const QString page = dir_->filePath("long.json");
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"@type": "Recipe", "name": "あいうえおかきくけこさしすせそたちつてとな",
                                   "description": "café 🍰 と café"})")
                    .toUtf8());
    }
    // A two-record file is the target. Its bytes are kept so the append can be checked to leave
    // them in place.
    const QString target = writeRecipeFile(dir_->filePath("r.zlr"), 2);
    const QByteArray before = fileBytes(target);
    // The target comes last on the command line, and every earlier argument is a source, read in
    // order.
    const ProgramResult r = runZlrtool({"import-web", fixturePath("single.html"), fixturePath("none.html"),
                                        fixturePath("two.html"), fixturePath("broken.json"), page, target});
    // The bad files are named and skipped; the good ones are all imported, in order.
    QCOMPARE(r.status, int(zlrtool::Failed));
    QVERIFY2(r.err.contains(fixturePath("none.html") + ": no schema.org Recipe found"), qPrintable(r.err));
    QVERIFY2(r.err.contains(fixturePath("broken.json") + ": not valid JSON"), qPrintable(r.err));
    // single.html gives 1 recipe, two.html 2 and long.json 1: four in all, appended as recipes 3
    // to 6.
    QVERIFY2(r.out.contains("imported 4 recipes into " + target + " as recipes 3 to 6; it now holds 6"),
             qPrintable(r.out));
    // The long name is 21 double-byte characters, 42 bytes, so it is cut to the 40 the field
    // holds. é becomes e, and the cake emoji, which code page 932 lacks, becomes "?".
    QVERIFY2(r.out.contains("recipe 6 (\"あいうえおかきくけこさしすせそたちつてとな\") from " + page +
                            "\n"
                            "  Note1: converted to characters code page 932 holds: é -> e\n"
                            "  DishName was cut to its 40 bytes\n"
                            "  Note1: characters that code page 932 cannot hold were stored as \"?\": 🍰\n"),
             qPrintable(r.out));
    QCOMPARE(headerCount(target), 6);
    // Everything the old file held, apart from its first two bytes, must still be there byte for
    // byte. Those two bytes are left out of the comparison.
    QCOMPARE(fileBytes(target).left(before.size()).mid(2), before.mid(2));
    const QList<RecipeRecord> recipes = readAll(target);
    // Index 2 is record 3, the first recipe imported. Index 4 is the second recipe of two.html,
    // and index 5 comes from long.json.
    QCOMPARE(shown(recipes[2].DishName), QStringLiteral("肉じゃが & ごはん"));
    QCOMPARE(shown(recipes[4].DishName), QStringLiteral("みそ汁"));
    // Both é become e, and the emoji becomes one "?". The Japanese text between them is kept.
    QCOMPARE(shown(recipes[5].Note1), QStringLiteral("cafe ? と cafe"));
}

// Rows give a fixture, the export key of one field, pieces that text must contain, one expected
// report line, and whether a "?" may appear. The two templates are the report lines for a
// converted character and for one stored as "?".
void TestRecipeWeb::importWebConvertsCharacters_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("stored"); // pieces of the field as export reads it back
    QTest::addColumn<QString>("report");     // a line of import-web's report
    QTest::addColumn<bool>("questionMarks"); // whether the field holds "?"
    const QString converted = QStringLiteral("  %1: converted to characters code page 932 holds: %2\n");
    const QString unkept = QStringLiteral("  %1: characters that code page 932 cannot hold were stored as \"?\": %2\n");
    // A saved Cookpad page: hearts as bullets and between words.
    QTest::newRow("hearts in a name") << "cookpad.html"
                                      << "DishName" << QStringList{QStringLiteral("30分で簡単 本格バターチキンカレー")}
                                      << converted.arg("DishName", "♡ dropped") << false;
    QTest::newRow("hearts as bullets") << "cookpad.html"
                                       << "Ingredients"
                                       << QStringList{QStringLiteral("鶏モモ肉 500g前後\n玉ねぎ 2個\n"),
                                                      QStringLiteral("生姜チューブ 5cm(なくても)\n"),
                                                      QStringLiteral("\n生クリーム 100ml")}
                                       << converted.arg("Ingredients", "♥ dropped, ♡ dropped") << false;
    // This character has neither a place in code page 932 nor a replacement, so it is stored as
    // "?" and reported as such.
    QTest::newRow("half ring in a face") << "cookpad.html"
                                         << "Note1" << QStringList{QStringLiteral("とっても簡単 すぐ出来る")}
                                         << unkept.arg("Note1", "ʾ") << true;
    // A saved Portuguese page: accents, an ordinal sign for degrees, a half, an en dash.
    QTest::newRow("accents, degrees, half, dash")
        << "panelinha.html"
        << "Method"
        << QStringList{QStringLiteral("Preaqueca o forno a 220 °C"), QStringLiteral("Regue com 1/2 colher (sopa)"),
                       QStringLiteral("antes de cortar e servir - nesse periodo")}
        << converted.arg("Method", "ç -> c, º -> °, é -> e, á -> a, ó -> o, ½ -> 1/2, ã -> a, í -> i, – -> -") << false;
    // Fractions after a whole number, and an emoji in running text.
    QTest::newRow("fractions") << "fractions.json"
                               << "Ingredients"
                               << QStringList{QStringLiteral("1 1/2 cups frozen raspberries\n1/2 cup water\n"
                                                             "2 2/3 cups flour\n1 1/4 tsp baking powder")}
                               << converted.arg("Ingredients", "½ -> 1/2, ⅔ -> 2/3, ¼ -> 1/4") << false;
    QTest::newRow("dash and accent in a name")
        << "fractions.json"
        << "DishName" << QStringList{QStringLiteral("Raspberry Crumble - Cafe Style")}
        << converted.arg("DishName", "– -> -, é -> e") << false;
    // "350°" keeps its degree sign, which code page 932 holds. Only the emoji is stored as "?".
    QTest::newRow("emoji in running text")
        << "fractions.json"
        << "Method"
        << QStringList{QStringLiteral("Bake at 350° F for 20-30 minutes."), QStringLiteral("Serve with ? or ice cream")}
        << unkept.arg("Method", "🍚") << true;
}

// Imports with the built tool, then exports the new file as JSON on standard output. Reading the
// field back through export shows what was really stored. A "?" must be present only in rows that
// expect one, so a converted character never leaves a "?" behind.
void TestRecipeWeb::importWebConvertsCharacters()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QStringList, stored);
    QFETCH(QString, report);
    QFETCH(bool, questionMarks);
    const QString target = dir_->filePath("r.zlr");
    // The tool is run from its build path with runProgram, here as in importWebReadsPagesAsSaved,
    // rather than through runZlrtool.
    const QString tool = QStringLiteral(ZELMORA_ZLRTOOL);
    const ProgramResult imported = runProgram(tool, {"import-web", fixturePath(page), target});
    QCOMPARE(imported.status, 0);
    QVERIFY2(imported.out.contains(report), qPrintable(imported.out));
    const ProgramResult exported = runProgram(tool, {"export", target});
    QCOMPARE(exported.status, 0);
    // The export's JSON object lists records under "recipes". Only one is expected, since the
    // target started out absent.
    const QJsonArray recipes = QJsonDocument::fromJson(exported.outBytes)["recipes"].toArray();
    QCOMPARE(recipes.size(), 1);
    const QString field = recipes[0][key].toString();
    for (const QString& piece : stored)
        QVERIFY2(field.contains(piece), qPrintable(field));
    QCOMPARE(field.contains(QLatin1Char('?')), questionMarks);
}

// Checks that a failed import-web leaves the disk as it was. Only bad sources make no target. A
// target held open by a RecipeFile is refused, left byte for byte, and no stray file is left
// beside it.
void TestRecipeWeb::importWebLeavesFileAsItWas()
{
    // Only bad files: no recipe file is made.
    const QString fresh = dir_->filePath("new.zlr");
    // With no usable source, the tool exits Failed without ever creating the target.
    ProgramResult r = runZlrtool({"import-web", fixturePath("none.html"), fresh});
    QCOMPARE(r.status, int(zlrtool::Failed));
    QVERIFY(!QFile::exists(fresh));

    // A file the editor holds is refused and stays byte for byte.
    const QString target = writeRecipeFile(dir_->filePath("held.zlr"), 3);
    const QByteArray before = fileBytes(target);
    // An open RecipeFile stands in for the editor holding the file, and the tool must notice it
    // and refuse.
    RecipeFile held;
    QVERIFY(held.open(target));
    r = runZlrtool({"import-web", fixturePath("single.html"), target});
    QCOMPARE(r.status, int(zlrtool::Failed));
    QVERIFY2(r.err.contains("is open in the editor"), qPrintable(r.err));
    // The file is closed before its bytes are compared, so the comparison sees what is on disk.
    held.close();
    QCOMPARE(fileBytes(target), before);
    // Hidden files are listed too, so a leftover temporary or hidden file would show up beside
    // held.zlr.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"held.zlr"}); // no temporary file
}

void TestRecipeWeb::importWebReadsPagesAsSaved_data()
{
    // Run as the real program. A page imported gives its first recipe's name, a line of its
    // ingredients and, for an MHTML file, the source note 2 names (the page's canonical link,
    // else the address the file says it was saved from); one refused gives exit status 3 and
    // what standard error says.
    QTest::addColumn<QString>("file");
    // status 0 means a row is imported and checked by its name, ingredient line and source. A
    // nonzero status is checked against the message only.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ingredient");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");

    // Real pages converted to the character set and their declaration taken out.
    QTest::newRow("Shift_JIS naming no character set")
        << fixturePath("cookpad-sjis.html") << 0 << "30分で簡単本格バターチキンカレー"
        << "＊塩 小さじ(1～)2弱"
        << ""
        << "";
    QTest::newRow("EUC-JP naming no character set")
        << fixturePath("delishkitchen-eucjp.html") << 0 << "簡単15分！失敗しない温泉たまごの作り方"
        << "めんつゆ（3倍濃縮） 大さじ1"
        << ""
        << "";
    // Saved by Chromium as one file: the page quoted-printable beside its styles, the same
    // file with the page in base64, a Shift_JIS page.
    const QString celery = QStringLiteral("Celery Leaves \"Tsukudani\" (Celery Leaves");
    // When an MHTML file has no canonical link, the source line takes the address recorded in the
    // file's headers as the place it was saved from.
    const QString savedFrom = QStringLiteral("出典: http://127.0.0.1:38183/yamasa.html");
    QTest::newRow("MHTML, quoted-printable")
        << fixturePath("yamasa.mhtml") << 0 << celery << "1:1:1* REGULAR SOY SAUCE" << savedFrom << "";
    QTest::newRow("MHTML, base64") << fixturePath("yamasa-base64.mhtml") << 0 << celery << "1:1:1* REGULAR SOY SAUCE"
                                   << savedFrom << "";
    QTest::newRow("MHTML, Shift_JIS") << fixturePath("cookpad-sjis.mhtml") << 0 << "30分で簡単本格バターチキンカレー"
                                      << "＊塩 小さじ(1～)2弱"
                                      << "出典: https://cookpad.com/recipe/4610651"
                                      << "";
    // A refused source exits with status 3, and standard error names the file and why it was
    // refused.
    QTest::newRow("MHTML cut off") << fixturePath("cut-off.mhtml") << 3 << ""
                                   << ""
                                   << ""
                                   << "cut-off.mhtml: the MHTML file is broken: it is cut off before its end";
    QTest::newRow("MHTML of a JSON-LD page, its scripts left out by the browser")
        << fixturePath("cookpad.mhtml") << 3 << ""
        << ""
        << ""
        << "cookpad.mhtml: no schema.org Recipe found (neither JSON-LD nor microdata); the browser leaves a "
           "page's scripts, JSON-LD among them, out of the MHTML files it saves";
    // nopage.mhtml and greek.html are bare names. The test method writes them into the temporary
    // folder instead of using fixtures.
    QTest::newRow("MHTML without a page") << "nopage.mhtml" << 3 << ""
                                          << ""
                                          << ""
                                          << "nopage.mhtml: the MHTML file is broken: it holds no HTML page";
    QTest::newRow("Greek naming no character set")
        << "greek.html" << 3 << ""
        << ""
        << ""
        << "greek.html: the page names no character set and its text reads as \"ISO-8859-7\", which is not "
           "supported";
}

// Runs the real program on each saved page. Refusals are checked by status, message and the
// absence of a target. Imports are checked by name, a whole ingredient line, a non-empty method,
// and for MHTML the first Note2 line.
void TestRecipeWeb::importWebReadsPagesAsSaved()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The written file is a valid multipart MIME message whose only part is an image, so the
    // import finds no HTML page in it.
    if (file == QLatin1String("nopage.mhtml")) {
        // A MIME message of its images only.
        file = dir_->filePath(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
                "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--b--\r\n");
    } else if (file == QLatin1String("greek.html")) {
        file = dir_->filePath(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The Greek page is encoded as ISO-8859-7 but declares no charset. The import must work
        // out the encoding and refuse it, rather than store misread text.
        QStringEncoder greek("ISO-8859-7");
        QVERIFY(greek.isValid());
        const QByteArray page = greek(QStringLiteral(
            "<!DOCTYPE html><html><head><title>Μουσακάς</title><script type=\"application/ld+json\">"
            "{\"@type\": \"Recipe\", \"name\": \"Μουσακάς με μελιτζάνες\", \"recipeIngredient\": [\"3 μελιτζάνες\", "
            "\"500 γρ. κιμάς μοσχαρίσιος\"], \"recipeInstructions\": \"Κόβουμε τις μελιτζάνες σε φέτες και τις "
            "τηγανίζουμε.\"}</script></head><body><p>Η αγαπημένη συνταγή της γιαγιάς.</p></body></html>"));
        f.write(page);
    }
    const QString target = dir_->filePath("web.zlr");
    const ProgramResult r = runProgram(QStringLiteral(ZELMORA_ZLRTOOL), {"import-web", file, target});
    QCOMPARE(r.status, status);
    if (status != 0) {
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused run must not leave an empty target file behind.
        QVERIFY(!QFile::exists(target));
        return;
    }
    // Pages that import cleanly give nothing on standard error.
    QCOMPARE(r.err, QString());
    const QList<RecipeRecord> recipes = readAll(target);
    QCOMPARE(recipes.size(), 1);
    QTEST(shown(recipes[0].DishName), "name");
    QFETCH(QString, ingredient);
    // The ingredient must match one whole line, not just appear somewhere in the field.
    QVERIFY2(shown(recipes[0].Ingredients).split(QLatin1Char('\n')).contains(ingredient),
             qPrintable(shown(recipes[0].Ingredients)));
    QVERIFY(!shown(recipes[0].Method).isEmpty());
    QFETCH(QString, source);
    // The source is checked only where a row gives one, against the first line of Note2.
    if (!source.isEmpty())
        QCOMPARE(shown(recipes[0].Note2).section(QLatin1Char('\n'), 0, 0), source);
}

// Exports canonicalRecipes as schema.org JSON-LD and checks some mapped values. It then imports
// that output back and compares every field in its raw stored form, line breaks and CreatedOn
// included. UpdatedOn is not compared, because the import sets it to the time of the import.
void TestRecipeWeb::schemaExportImportsBackFieldByField()
{
    const QList<RecipeRecord> original = canonicalRecipes();
    const QString source = writeRecipes(dir_->filePath("a.zlr"), original);
    const ProgramResult exported = runZlrtool({"export", source, "--format", "schema"});
    QCOMPARE(exported.status, 0);
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(exported.outBytes, &e);
    QCOMPARE(e.error, QJsonParseError::NoError);
    QCOMPARE(doc.array().size(), original.size());
    const QJsonObject first = doc.array().first().toObject();
    // Kind 4 is exported under the category name "牛肉料理".
    QCOMPARE(first.value("recipeCategory").toString(), QStringLiteral("牛肉料理"));
    // The "調理 1時間5分" part of Note2 becomes the ISO 8601 duration PT1H5M.
    QCOMPARE(first.value("cookTime").toString(), QStringLiteral("PT1H5M"));
    // The recipe's first line is a 【…】 caption, so recipeInstructions opens with a HowToSection
    // rather than a HowToStep.
    QCOMPARE(first.value("recipeInstructions").toArray().first().toObject().value("@type").toString(),
             QStringLiteral("HowToSection"));

    // The export is written to a .jsonld file, because import-web reads only files.
    QFile json(dir_->filePath("a.jsonld"));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(exported.outBytes);
    json.close();
    const QString target = dir_->filePath("b.zlr");
    const ProgramResult imported = runZlrtool({"import-web", json.fileName(), target});
    QCOMPARE(imported.status, 0);
    const QList<RecipeRecord> back = readAll(target);
    QCOMPARE(back.size(), original.size());
    for (qsizetype i = 0; i < original.size(); ++i) {
        QCOMPARE(back[i].DishName, original[i].DishName);
        QCOMPARE(back[i].DishKind, original[i].DishKind);
        QCOMPARE(back[i].Note1, original[i].Note1);
        QCOMPARE(back[i].Ingredients, original[i].Ingredients);
        QCOMPARE(back[i].Method, original[i].Method);
        QCOMPARE(back[i].Nutrients, original[i].Nutrients);
        QCOMPARE(back[i].Note2, original[i].Note2);
        QCOMPARE(back[i].CreatedOn, original[i].CreatedOn);
    }
}

// Each row pairs a Note1 value with the exact bytes its JSON "description" must have, quotes
// included. For example, CR LF becomes a bare \n escape, while "/" and non-ASCII characters stay
// as they are.
void TestRecipeWeb::schemaJsonSpellsStrings_data()
{
    QTest::addColumn<QString>("note1");
    QTest::addColumn<QByteArray>("description"); // as written, quotes included

    QTest::newRow("plain") << QStringLiteral("甘辛い") << QByteArray("\"甘辛い\"");
    QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("line break and tab") << QStringLiteral("a\tb\r\nc") << QByteArray(R"("a\tb\nc")");
    // Markup cannot end the page's script element or open a comment in it.
    QTest::newRow("markup") << QStringLiteral("</script><!--a&b-->")
                            << QByteArray(R"("\u003c/script\u003e\u003c!--a\u0026b--\u003e")");
    QTest::newRow("backspace and form feed") << QStringLiteral("a\b\fb") << QByteArray(R"("a\u0008\u000cb")");
    QTest::newRow("other control characters")
        << QStringLiteral("a\x01\x1f\x7f b") << QByteArray("\"a\\u0001\\u001f\x7f b\"");
    QTest::newRow("slash and non-ASCII") << QStringLiteral("1/2 é ①") << QByteArray("\"1/2 é ①\"");
}

// The JSON-LD's strings, byte for byte: the text can stand inside a <script> element.
void TestRecipeWeb::schemaJsonSpellsStrings()
{
    QFETCH(QString, note1);
    QFETCH(QByteArray, description);
    RecipeRecord rec;
    rec.DishName = QStringLiteral("名");
    rec.Note1 = note1;
    // schemaJson is called on a record that has only a name and Note1 set.
    const QByteArray json = web::schemaJson(rec);
    // The expected line has two-space indentation and ends with a comma, so description is never
    // the last member of the object.
    QVERIFY2(json.contains("\n  \"description\": " + description + ",\n"), json.constData());
    QJsonParseError e;
    const QJsonObject object = QJsonDocument::fromJson(json, &e).object();
    QCOMPARE(e.error, QJsonParseError::NoError);
    // The expected literal is parsed inside an array. This proves the escapes decode to the same
    // text the export's own JSON decodes to.
    QCOMPARE(object.value("description").toString(),
             QJsonDocument::fromJson("[" + description + "]").array().first().toString());
}

void TestRecipeWeb::pageSectionsUnderCaptions_data()
{
    // The text column indexes the texts array in the test method, so the two orders must match.
    QTest::addColumn<int>("text"); // in the order of the record's texts below
    QTest::addColumn<QByteArray>("section");

    // Note fields become a paragraph with <br> between lines. Ingredients become <ul> and Method
    // becomes <ol>. The blank line and the spaces of the input are gone.
    QTest::newRow("note 1") << 0 << QByteArray("<section>\n<h2>備考１</h2>\n<p>あ<br>\nい</p>\n</section>\n");
    QTest::newRow("ingredients") << 1
                                 << QByteArray("<section>\n<h2>材料・分量</h2>\n<ul>\n<li>あ</li>\n<li>い</li>\n"
                                               "</ul>\n</section>\n");
    QTest::newRow("method") << 2
                            << QByteArray("<section>\n<h2>作り方</h2>\n<ol>\n<li>あ</li>\n<li>い</li>\n"
                                          "</ol>\n</section>\n");
    QTest::newRow("nutrients") << 3 << QByteArray("<section>\n<h2>栄養素</h2>\n<p>あ<br>\nい</p>\n</section>\n");
    QTest::newRow("note 2") << 4 << QByteArray("<section>\n<h2>備考２</h2>\n<p>あ<br>\nい</p>\n</section>\n");
}

// Each text field of a recipe page stands in a section under the field's caption, between the
// meta line and the end of the article; a field without text has none.
void TestRecipeWeb::pageSectionsUnderCaptions()
{
    // Puts one text in one field, then checks the HTML between the meta paragraph's end and
    // </article>. That span must be exactly that field's section. A field of only whitespace must
    // give no section at all.
    QFETCH(int, text);
    QFETCH(QByteArray, section);
    constexpr QString RecipeRecord::*texts[] = {&RecipeRecord::Note1, &RecipeRecord::Ingredients, &RecipeRecord::Method,
                                                &RecipeRecord::Nutrients, &RecipeRecord::Note2};
    RecipeRecord rec;
    rec.DishName = QStringLiteral("名");
    // The text has a blank line and spaces at both ends of "い". The expected sections show both
    // lines trimmed and the empty one dropped.
    rec.*texts[text] = QStringLiteral("あ\r\n\r\n い ");
    const QByteArray page = web::recipePage(rec, QStringLiteral("index.html"));
    // Finds the "</p>\n" that ends the meta paragraph. The next line skips its 5 bytes to reach
    // the first section.
    const qsizetype article = page.indexOf("</p>\n", page.indexOf("<p class=\"meta\">"));
    QVERIFY(article > 0);
    // Only one text field is set, so exactly one section must fill the rest of the article.
    QCOMPARE(page.mid(article + 5, page.indexOf("</article>") - article - 5), section);

    rec.*texts[text] = QStringLiteral(" \r\n");
    QVERIFY(!web::recipePage(rec, QStringLiteral("index.html")).contains("<section>"));
}

// Exports canonicalRecipes plus a record whose name is script markup as HTML pages. It then has
// the Python recipe_scrapers library read each page as if it came from any site, and compares
// titles, ingredients and instructions. A folder that cannot be made must fail cleanly.
void TestRecipeWeb::exportedPagesReadByRecipeScrapers()
{
    // Debian's python3-recipe-scrapers (tools/deps.sh) reads each page as any site's page.
    const QString python = QStringLiteral("/usr/bin/python3");
    // The test is skipped, not failed, when the Python module cannot be imported.
    if (runProgram(python, {"-c", "import recipe_scrapers"}).status != 0)
        QSKIP("python3-recipe-scrapers is not installed (tools/deps.sh installs it)");

    // A name that ends the page's script if it is not escaped in the JSON-LD.
    RecipeRecord markup;
    // If this name went into the JSON-LD unescaped, its "</script>" would end the page's script
    // early and cut off the recipe.
    markup.DishName = QStringLiteral("</script><script>alert(1)</script>");
    markup.Method = QStringLiteral("1. 混ぜる。");
    const QString source = writeRecipes(dir_->filePath("a.zlr"), canonicalRecipes() << markup);
    const QString out = dir_->filePath("book");
    const ProgramResult r = runZlrtool({"export", source, "--format", "html", "--output", out});
    QCOMPARE(r.status, 0);
    QVERIFY(QFile::exists(out + "/index.html"));
    // The index and one page per recipe; no temporary file is left beside them.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 5);
    // scrape_html needs an address for the page, so each page gets one built from its file name.
    // All results are printed as a single JSON object keyed by file name.
    const char script[] = R"(
import json, pathlib, sys
from recipe_scrapers import scrape_html
result = {}
for page in sorted(pathlib.Path(sys.argv[1]).glob("recipe-*.html")):
    s = scrape_html(page.read_text(encoding="utf-8"), org_url="https://zelmora.invalid/" + page.name)
    result[page.name] = {"title": s.title(), "ingredients": s.ingredients(), "instructions": s.instructions()}
print(json.dumps(result))
)";
    const ProgramResult py = runProgram(python, {"-c", QString::fromLatin1(script), out});
    QVERIFY2(py.status == 0, qPrintable(py.err));
    const QJsonObject pages = QJsonDocument::fromJson(py.outBytes).object();
    // Only the recipe-*.html files are scraped, so the index page is not among the results.
    QCOMPARE(pages.size(), 4);

    const QJsonObject a = pages.value("recipe-00001.html").toObject();
    QCOMPARE(a.value("title").toString(), QStringLiteral("肉じゃが"));
    QCOMPARE(a.value("ingredients").toArray(), (QJsonArray{"牛肉 200g", "じゃがいも 3個"}));
    // Sections come through as their names; our step numbers are the reader's to add.
    QCOMPARE(a.value("instructions").toString(),
             QStringLiteral("下ごしらえ\n切る。\n煮る\n鍋で\"煮る\"。\n1.5倍にする。"));
    const QJsonObject b = pages.value("recipe-00002.html").toObject();
    QCOMPARE(b.value("title").toString(), QStringLiteral("湯 < 1L & 塩"));
    QCOMPARE(b.value("instructions").toString(), QStringLiteral("沸かす。"));
    QCOMPARE(pages.value("recipe-00003.html").toObject().value("title").toString(), QStringLiteral("ケーキ"));
    // Schema.org readers take tags in texts as markup (ours too), but the page's script is
    // not cut short by them: the recipe is read whole.
    const QJsonObject d = pages.value("recipe-00004.html").toObject();
    // The reader strips the tags as markup and keeps only "alert(1)". It still reads the Method,
    // which shows the script was not cut short.
    QCOMPARE(d.value("title").toString(), QStringLiteral("alert(1)"));
    QCOMPARE(d.value("instructions").toString(), QStringLiteral("混ぜる。"));
    // The page's raw bytes must never hold the unescaped tag.
    QVERIFY(!fileBytes(out + "/recipe-00004.html").contains("<script>alert"));

    // A folder that cannot be made is reported, and nothing is written.
    const ProgramResult blocked = runZlrtool({"export", source, "--format", "html", "--output", source + "/book"});
    QCOMPARE(blocked.status, int(zlrtool::Failed));
    QVERIFY2(blocked.err.contains("cannot make the folder"), qPrintable(blocked.err));
}

// Imports two.html into a two-record file while the name field holds an unsaved edit. The edit
// must be stored first, the two recipes appended, and the first of them shown. A page with no
// recipe must change nothing. The menu item must sit in its place.
void TestRecipeWeb::editorImportsAndShowsFirst()
{
    open(fixture(2));
    child<QLineEdit>(objname::editor::DishName)->setText(QStringLiteral("書きかけ"));
    dialogs_->replies << fixturePath("two.html");
    trigger(objname::editor::ImportWeb);
    // The edit is stored first, then both recipes are appended and the first is shown.
    QCOMPARE(shown(readAll(dir_->filePath("recipes.zlr")).first().DishName), QStringLiteral("書きかけ"));
    // Two records plus two imported make four, and the third, the first new one, is the one shown.
    QCOMPARE(page(), QStringLiteral("3/4"));
    QCOMPARE(name(), QStringLiteral("白玉だんご"));
    QCOMPARE(child<QPlainTextEdit>(objname::editor::Method)->toPlainText(), QStringLiteral("1. こねる。\n2. ゆでる。"));
    QCOMPARE(messages_->texts().last(), QStringLiteral("two.html から 2 件のレシピを取り込みました（3 番～4 番）。"));
    // The dialog shown must be an open dialog, not a save dialog.
    QCOMPARE(dialogs_->calls.last().save, false);

    // A page without a recipe says so by its name and changes nothing.
    dialogs_->replies << fixturePath("none.html");
    trigger(objname::editor::ImportWeb);
    QCOMPARE(messages_->texts().last(),
             QStringLiteral("none.html からは取り込めませんでした。\nレシピが見つかりませんでした。"));
    // The failed import left the view on record 3 of 4.
    QCOMPARE(page(), QStringLiteral("3/4"));

    // The item sits after the print items, before スマートフォンで見る and the separator above 終了.
    const QList<QAction*> items = child<QMenu>(objname::editor::FileMenu)->actions();
    const qsizetype at = items.indexOf(child<QAction>(objname::editor::ImportWeb));
    QCOMPARE(items.at(at - 1), child<QAction>(objname::editor::PrintPreview));
    QCOMPARE(items.at(at + 1), child<QAction>(objname::editor::PhoneView));
    QCOMPARE(items.at(at + 2)->objectName(), QString::fromLatin1(objname::editor::ExitSeparator));
    QCOMPARE(child<QAction>(objname::editor::ImportWeb)->text(), QStringLiteral("レシピの取り込み(&I)…"));
}

void TestRecipeWeb::editorSaysWhyAnMhtmlFileGaveNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");
    QTest::newRow("cut off") << "cut-off.mhtml"
                             << "1 つのファイルに保存されたページ（MHTML）が壊れています。";
    QTest::newRow("scripts left out")
        << "cookpad.mhtml"
        << "レシピが見つかりませんでした。ブラウザーは 1 つのファイルに保存するページからレシピのデータ（JSON-LD）"
           "を含むスクリプトを省きます。「ウェブページ、完全」か「ウェブページ、HTML のみ」で保存したページを取り込んで"
           "ください。";
}

// A broken MHTML file and one without its scripts each give their own message. The record shown
// stays the same.
void TestRecipeWeb::editorSaysWhyAnMhtmlFileGaveNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, problem);
    open(fixture(2));
    const QString before = page();
    dialogs_->replies << fixturePath(file);
    trigger(objname::editor::ImportWeb);
    QCOMPARE(messages_->texts().last(), file + QStringLiteral(" からは取り込めませんでした。\n") + problem);
    QCOMPARE(page(), before);
}

void TestRecipeWeb::importDialogNamesItsTypesOnce()
{
    open(fixture(2));
    // Resetting dialogs_ lets the editor show the real QFileDialog, which whenModal then inspects.
    dialogs_.reset(); // the real dialog
    // Empty files, one of each type, let the dialog's filter be checked against a real listing.
    for (const char* name : {"page.mhtml", "page.mht", "page.html", "notes.txt"}) {
        QFile f(dir_->filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString title;
    QStringList types;
    QStringList listed;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        // "fileTypeCombo" and "treeView" are the object names of the widgets inside Qt's own,
        // non-native file dialog.
        auto* typeBox = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < typeBox->count(); ++i)
            types << typeBox->itemText(i);
        d->setDirectory(dir_->path());
        auto* list = d->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        // The dialog's file model fills in the background, so QTRY_VERIFY waits until at least the
        // three matching files are listed.
        QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) >= 3);
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
        // Rejecting the dialog ends the import without choosing a file.
        d->reject();
    });
    trigger(objname::editor::ImportWeb);
    QCOMPARE(title, QStringLiteral("レシピの取り込み"));
    // There must be exactly two filters: one naming every supported extension once, and one for
    // all files.
    QCOMPARE(types, QStringList({QStringLiteral("Web ページと JSON (*.html *.htm *.mhtml *.mht *.json *.jsonld)"),
                                 QStringLiteral("すべてのファイル (*)")}));
    listed.sort();
    // .mht is listed as well as .mhtml, and the .txt file is filtered out.
    QVERIFY2(listed.contains(QStringLiteral("page.mhtml")) && listed.contains(QStringLiteral("page.mht")) &&
                 listed.contains(QStringLiteral("page.html")) && !listed.contains(QStringLiteral("notes.txt")),
             qPrintable(listed.join(QLatin1Char(' '))));
}

// Imports a page that needs character changes through the editor. The message must group the
// conversions by field in one line, and list the characters stored as "?" in a second line. It
// must be shown with the exclamation style.
void TestRecipeWeb::editorImportReportsConversions()
{
    open(fixture(1));
    dialogs_->replies << fixturePath("cookpad.html");
    trigger(objname::editor::ImportWeb);
    // fixture(1) has one record, so the import becomes record 2 of 2 and is shown.
    QCOMPARE(page(), QStringLiteral("2/2"));
    QCOMPARE(name(), QStringLiteral("30分で簡単 本格バターチキンカレー"));
    QVERIFY(child<QPlainTextEdit>(objname::editor::Ingredients)
                ->toPlainText()
                .startsWith(QStringLiteral("鶏モモ肉 500g前後\n玉ねぎ 2個\n")));
    const QString who = QStringLiteral("2 番（30分で簡単 本格バターチキンカレー）: ");
    QCOMPARE(messages_->texts().last(),
             QStringLiteral("cookpad.html から 1 件のレシピを取り込みました（2 番）。\n\n") + who +
                 QStringLiteral("保存できない文字を変えました（料理名「♡ を削除」、備考１「♡ を削除」「♬ "
                                "を削除」、材料・分量「♥ を削除」「♡ を削除」、"
                                "作り方「♡ を削除」「♥ を削除」）。\n") +
                 who + QStringLiteral("備考１「ʾ」 の文字を「?」にしました。"));
    // The exclamation style separates an import with changed characters from a plain success.
    QCOMPARE(messages_->shown.last().style, int(platform::Exclamation));
}

QTEST_MAIN(TestRecipeWeb)
#include "tst_recipeweb.moc"
