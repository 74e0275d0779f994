#include "store/recipe_record.h"

#include "store/cp932.h"

#include <QtEndian>
#include <cstring>

namespace zelmora
{
namespace
{

void putStamp(char* at, double value)
{
    qToLittleEndian<quint16>(DATE_TAG, at);
    qToLittleEndian<double>(value, at + 2);
}

// A short slot reads its missing bytes as padding, so a slot cut off by the end of
// the file still decodes: texts as spaces, numbers as zero.
class SlotView
{
public:
    SlotView(const char* data, qsizetype len) : data_(data), len_(qMax<qsizetype>(0, len)) {}

    QString text(int offset, int width) const
    {
        if (offset >= len_)
            return QString(width, QLatin1Char(' '));
        if (offset + width <= len_)
            return cp932::decode(data_ + offset, width);
        QByteArray padded(width, ' ');
        if (offset < len_)
            std::memcpy(padded.data(), data_ + offset, size_t(len_ - offset));
        return cp932::decode(padded);
    }

    // A 0x20 byte is never the second byte of a CP932 character, so cutting the trailing
    // spaces off the bytes gives what trimming the decoded text gives.
    QString trimmedText(int offset, int width) const
    {
        qsizetype end = qMin<qsizetype>(offset + width, len_);
        // Padding runs to thousands of bytes: skip it eight bytes at a time.
        static const char spaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        while (end - offset >= 8 && std::memcmp(data_ + end - 8, spaces, 8) == 0)
            end -= 8;
        while (end > offset && data_[end - 1] == ' ')
            --end;
        return end > offset ? cp932::decode(data_ + offset, end - offset) : QString();
    }

    template <typename T> T number(int offset) const
    {
        char buf[sizeof(T)] = {};
        if (offset < len_)
            std::memcpy(buf, data_ + offset, size_t(qMin<qsizetype>(sizeof(T), len_ - offset)));
        return qFromLittleEndian<T>(buf);
    }

    double stamp(int offset) const
    {
        if (number<quint16>(offset) != DATE_TAG)
            return 0;
        return number<double>(offset + 2);
    }

private:
    const char* data_;
    qsizetype len_;
};

// Both decoders walk the same fields; they differ only in how a text is read.
RecipeRecord decodeFields(const char* slot, qsizetype len, QString (SlotView::*text)(int, int) const)
{
    using namespace field;
    const SlotView v(slot, len);
    RecipeRecord rec;
    rec.DishName = (v.*text)(DishNameOffset, DishNameWidth);
    rec.DishKind = v.number<qint16>(DishKindOffset);
    rec.Note1 = (v.*text)(Note1Offset, Note1Width);
    rec.Ingredients = (v.*text)(IngredientsOffset, IngredientsWidth);
    rec.Method = (v.*text)(MethodOffset, MethodWidth);
    rec.Nutrients = (v.*text)(NutrientsOffset, NutrientsWidth);
    rec.Note2 = (v.*text)(Note2Offset, Note2Width);
    rec.CreatedOn = v.stamp(CreatedOnOffset);
    rec.UpdatedOn = v.stamp(UpdatedOnOffset);
    return rec;
}

} // namespace

void encodeRecord(const RecipeRecord& rec, char* slot, EncodeReport* report)
{
    using namespace field;
    EncodeReport local;
    EncodeReport& r = report ? *report : local;
    std::memset(slot, 0, RECORD_LENGTH);
    cp932::encodeField(rec.DishName, slot + DishNameOffset, DishNameWidth, &r.replaced, &r.cut);
    qToLittleEndian<qint16>(rec.DishKind, slot + DishKindOffset);
    cp932::encodeField(rec.Note1, slot + Note1Offset, Note1Width, &r.replaced, &r.cut);
    cp932::encodeField(rec.Ingredients, slot + IngredientsOffset, IngredientsWidth, &r.replaced, &r.cut);
    cp932::encodeField(rec.Method, slot + MethodOffset, MethodWidth, &r.replaced, &r.cut);
    cp932::encodeField(rec.Nutrients, slot + NutrientsOffset, NutrientsWidth, &r.replaced, &r.cut);
    cp932::encodeField(rec.Note2, slot + Note2Offset, Note2Width, &r.replaced, &r.cut);
    putStamp(slot + CreatedOnOffset, rec.CreatedOn);
    putStamp(slot + UpdatedOnOffset, rec.UpdatedOn);
}

RecipeRecord decodeRecord(const char* slot, qsizetype len)
{
    return decodeFields(slot, len, &SlotView::text);
}

RecipeRecord decodeRecordTrimmed(const char* slot, qsizetype len)
{
    return decodeFields(slot, len, &SlotView::trimmedText);
}

QString decodeDishName(const char* slot, qsizetype len)
{
    return SlotView(slot, len).text(field::DishNameOffset, field::DishNameWidth);
}

QString trimTrailingSpaces(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString shownText(const QString& stored)
{
    QString text = trimTrailingSpaces(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString storedText(const QString& shown)
{
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return trimTrailingSpaces(text);
}

} // namespace zelmora
