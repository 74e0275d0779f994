#include "recipeweb/schema_export.h"
#include "zlrtool/formats/recipe_format.h"
#include "zlrtool/output.h"

namespace zlrtool
{

namespace
{

// A JSON-LD array of schema.org Recipes, for other recipe programs.
class SchemaWriter : public RecipeWriter
{
public:
    using RecipeWriter::RecipeWriter;

    void begin() override { out_ << "["; }

    void write(int, const zelmora::RecipeRecord& rec) override
    {
        out_ << (first_ ? "\n  " : ",\n  ");
        first_ = false;
        out_ << QByteArrayView(zelmora::web::schemaJson(rec, "  "));
    }

    void end() override { out_ << (first_ ? "]\n" : "\n]\n"); }

private:
    bool first_ = true;
};

} // namespace

std::unique_ptr<RecipeWriter> makeSchemaWriter(Output& out)
{
    return std::make_unique<SchemaWriter>(out);
}

} // namespace zlrtool
