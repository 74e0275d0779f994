#include "store/dish_kinds.h"
#include "zlrtool/formats/recipe_format.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_fields.h"

namespace zlrtool
{

namespace
{

// A cell a spreadsheet would run as a formula gets a leading apostrophe, so a shared
// recipe file cannot make the spreadsheet fetch or compute anything.
QString csvCell(const QString& text, bool guardFormula)
{
    QString t = text;
    if (guardFormula && !t.isEmpty() && QStringLiteral("=+-@\t\r").contains(t.front()))
        t.prepend(QLatin1Char('\''));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
        t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

// One row per recipe for a spreadsheet, with a byte order mark and CR LF rows.
class CsvWriter : public RecipeWriter
{
public:
    using RecipeWriter::RecipeWriter;

    void begin() override
    {
        out_
            << "\xEF\xBB\xBF"
            << "Number,DishName,DishKind,DishKindName,Note1,Ingredients,Method,Nutrients,Note2,CreatedOn,UpdatedOn\r\n";
    }

    void write(int number, const zelmora::RecipeRecord& rec) override
    {
        QString row = QString::number(number);
        auto add = [&](const QString& cell) { row += QLatin1Char(',') + cell; };
        add(csvCell(exportText(rec.DishName), true));
        add(QString::number(rec.DishKind));
        add(csvCell(zelmora::dishKindName(rec.DishKind), true));
        add(csvCell(exportText(rec.Note1), true));
        add(csvCell(exportText(rec.Ingredients), true));
        add(csvCell(exportText(rec.Method), true));
        add(csvCell(exportText(rec.Nutrients), true));
        add(csvCell(exportText(rec.Note2), true));
        add(isoStamp(rec.CreatedOn));
        add(isoStamp(rec.UpdatedOn));
        out_ << row << "\r\n";
    }
};

} // namespace

std::unique_ptr<RecipeWriter> makeCsvWriter(Output& out)
{
    return std::make_unique<CsvWriter>(out);
}

} // namespace zlrtool
