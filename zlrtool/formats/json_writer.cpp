#include "dish_kinds.h"
#include "output.h"
#include "recipe_fields.h"
#include "recipe_format.h"

#include <QLocale>
#include <cmath>

namespace zlrtool
{

namespace
{

// A JSON string as Qt's JSON writer spells it (so the output reads as any JSON), appended
// straight to the buffer: building a document per recipe costs ten times the rest of an export.
void appendString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '"' && c != '\\') {
            out += ch;
            continue;
        }
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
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
            appendString(o, isoStamp(v));
            key(daysKey);
            o += std::isfinite(v) ? QByteArray::number(v, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
        };
        stamp("CreatedOn", "CreatedOnDays", rec.CreatedOn, true);
        key("DishKind");
        o += QByteArray::number(rec.DishKind);
        key("DishKindName");
        appendString(o, zelmora::dishKindName(rec.DishKind));
        // The text fields in the keys' order, with Number between Note2 and Nutrients.
        for (const char* k : {"DishName", "Ingredients", "Method", "Note1", "Note2", "Number", "Nutrients"}) {
            key(k);
            if (qstrcmp(k, "Number") == 0) {
                o += QByteArray::number(number);
                continue;
            }
            for (const TextField& f : kTextFields)
                if (qstrcmp(f.key, k) == 0)
                    appendString(o, exportText(rec.*f.member));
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
