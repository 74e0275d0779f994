#include "dish_kinds.h"
#include "output.h"
#include "recipe_fields.h"
#include "recipe_format.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace zlrtool
{

namespace
{

// Lossless: "zlrtool import" reads every field back.
QJsonObject toJson(int n, const zelmora::RecipeRecord& rec)
{
    QJsonObject o;
    o.insert(QStringLiteral("Number"), n);
    for (const TextField& f : kTextFields)
        o.insert(QLatin1String(f.key), exportText(rec.*f.member));
    o.insert(QStringLiteral("DishKind"), rec.DishKind);
    o.insert(QStringLiteral("DishKindName"), zelmora::dishKindName(rec.DishKind));
    // JSON has no NaN or infinity: such a stamp keeps only its (epoch) date-time.
    auto stamp = [&](const char* key, double v) {
        o.insert(QLatin1String(key), isoStamp(v));
        o.insert(QLatin1String(key) + QLatin1String("Days"), std::isfinite(v) ? QJsonValue(v) : QJsonValue());
    };
    stamp("CreatedOn", rec.CreatedOn);
    stamp("UpdatedOn", rec.UpdatedOn);
    return o;
}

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
        QByteArray json = QJsonDocument(toJson(number, rec)).toJson(QJsonDocument::Indented).trimmed();
        out_ << (first_ ? "\n        " : ",\n        ");
        first_ = false;
        json.replace('\n', "\n        ");
        out_ << QByteArrayView(json);
    }

    void end() override { out_ << (first_ ? "]\n}\n" : "\n    ]\n}\n"); }

private:
    bool first_ = true;
};

} // namespace

std::unique_ptr<RecipeWriter> makeJsonWriter(Output& out)
{
    return std::make_unique<JsonWriter>(out);
}

} // namespace zlrtool
