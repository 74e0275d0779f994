#include "store/dish_kinds.h"
#include "store/json_string.h"
#include "zlrtool/formats/recipe_format.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_fields.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zlrtool
{

namespace
{

// The keys of the text fields and Number, in sorted order.
const std::vector<const char*>& textKeysAndNumber()
{
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> sorted{"Number"};
        for (const TextField& f : kTextFields)
            sorted.push_back(f.key);
        std::sort(sorted.begin(), sorted.end(), [](const char* a, const char* b) { return qstrcmp(a, b) < 0; });
        return sorted;
    }();
    return keys;
}

// Lossless: "zlrtool import" reads every field back. The keys stand in sorted order, one a
// line, as an indented JSON document writes them.
class JsonWriter : public RecipeWriter
{
public:
    using RecipeWriter::RecipeWriter;

    void begin() override
    {
        out_ << "{\n    \"format\": \"zelmora-recipes\",\n    \"version\": 1,\n    \"recipes\": [";
    }

    void write(int number, const zelmora::RecipeRecord& rec) override
    {
        QByteArray& o = buf_;
        o.clear();
        o += first_ ? "\n        {" : ",\n        {";
        first_ = false;
        auto key = [&](const char* k, bool first = false) {
            o += first ? "\n            \"" : ",\n            \"";
            o += k;
            o += "\": ";
        };
        // JSON has no NaN or infinity: such a stamp keeps only its (epoch) date-time.
        auto stamp = [&](const char* k, const char* daysKey, double v, bool first) {
            key(k, first);
            zelmora::appendJsonString(o, isoStamp(v));
            key(daysKey);
            o += std::isfinite(v) ? QByteArray::number(v, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
        };
        stamp("CreatedOn", "CreatedOnDays", rec.CreatedOn, true);
        key("DishKind");
        o += QByteArray::number(rec.DishKind);
        key("DishKindName");
        zelmora::appendJsonString(o, zelmora::dishKindName(rec.DishKind));
        for (const char* k : textKeysAndNumber()) {
            key(k);
            if (qstrcmp(k, "Number") == 0) {
                o += QByteArray::number(number);
                continue;
            }
            for (const TextField& f : kTextFields)
                if (qstrcmp(f.key, k) == 0)
                    zelmora::appendJsonString(o, exportText(rec.*f.member));
        }
        stamp("UpdatedOn", "UpdatedOnDays", rec.UpdatedOn, false);
        o += "\n        }";
        out_ << QByteArrayView(o);
    }

    void end() override { out_ << (first_ ? "]\n}\n" : "\n    ]\n}\n"); }

private:
    bool first_ = true;
    QByteArray buf_;
};

} // namespace

std::unique_ptr<RecipeWriter> makeJsonWriter(Output& out)
{
    return std::make_unique<JsonWriter>(out);
}

} // namespace zlrtool
