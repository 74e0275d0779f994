#include "store/dish_kinds.h"
#include "zlrtool/formats/recipe_format.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_fields.h"

namespace zlrtool
{

namespace
{

// Readable and printable: a block per recipe, its long texts indented under their captions.
class TextWriter : public RecipeWriter
{
public:
    using RecipeWriter::RecipeWriter;

    void write(int number, const zelmora::RecipeRecord& rec) override
    {
        if (!first_)
            out_ << '\n';
        first_ = false;
        out_ << "No. " << number << '\n';
        out_ << QString::fromUtf16(kTextFields[0].caption) << ": " << oneLine(exportText(rec.DishName)) << '\n';
        QString kind = QString::number(rec.DishKind);
        if (!zelmora::dishKindName(rec.DishKind).isEmpty())
            kind += QLatin1Char(' ') + zelmora::dishKindName(rec.DishKind);
        out_ << QStringLiteral("料理の種類: ") << kind << '\n';
        out_ << QStringLiteral("作成日: ") << isoStamp(rec.CreatedOn) << '\n';
        out_ << QStringLiteral("最終更新日: ") << isoStamp(rec.UpdatedOn) << '\n';
        for (const TextField& f : kTextFields) {
            if (f.member == &zelmora::RecipeRecord::DishName)
                continue;
            out_ << QString::fromUtf16(f.caption) << ":\n";
            const QString text = exportText(rec.*f.member);
            if (text.isEmpty())
                continue;
            for (const QString& line : text.split(QLatin1Char('\n')))
                out_ << "    " << line << '\n';
        }
    }

private:
    bool first_ = true;
};

} // namespace

std::unique_ptr<RecipeWriter> makeTextWriter(Output& out)
{
    return std::make_unique<TextWriter>(out);
}

} // namespace zlrtool
