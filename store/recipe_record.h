#pragma once

#include <QString>
#include <QtGlobal>

namespace zelmora
{

// One slot of a recipe file, in bytes. Slot 1 is the header; recipe n lies in slot n + 1.
inline constexpr qint64 RECORD_LENGTH = 15074;
// Recipe numbers and slot numbers are signed 16-bit values.
inline constexpr int MAX_RECORDS = 32766;

// Field layout of a recipe slot.
namespace field
{
inline constexpr int DishNameOffset = 0, DishNameWidth = 40;
inline constexpr int DishKindOffset = 40;
inline constexpr int Note1Offset = 42, Note1Width = 500;
inline constexpr int IngredientsOffset = 542, IngredientsWidth = 2000;
inline constexpr int MethodOffset = 2542, MethodWidth = 10000;
inline constexpr int NutrientsOffset = 12542, NutrientsWidth = 2000;
inline constexpr int Note2Offset = 14542, Note2Width = 500;
inline constexpr int CreatedOnOffset = 15042, UpdatedOnOffset = 15052, StampSize = 10;
inline constexpr int UsedBytes = 15062;
} // namespace field

// The date-stamp type tag (an automation date).
inline constexpr quint16 DATE_TAG = 7;

// One recipe. Texts hold what the field holds, padding included; stamps are
// automation dates (days since 30 December 1899, the fraction the time of day).
struct RecipeRecord {
    QString DishName;
    qint16 DishKind = 0;
    QString Note1;
    QString Ingredients;
    QString Method;
    QString Nutrients;
    QString Note2;
    double CreatedOn = 0;
    double UpdatedOn = 0;

    bool operator==(const RecipeRecord&) const = default;
};

// What happened to the texts when a record was encoded.
struct EncodeReport {
    bool replaced = false; // some character was stored as '?'
    bool cut = false;      // some text was longer than its field
};

// Writes rec into slot (RECORD_LENGTH bytes): texts cut and space-padded, unused bytes zero.
void encodeRecord(const RecipeRecord& rec, char* slot, EncodeReport* report = nullptr);

// Reads a slot of len bytes (len may be short: missing bytes read as padding).
// A stamp whose tag is not 7 reads as 0.
RecipeRecord decodeRecord(const char* slot, qsizetype len);

// As decodeRecord, with the trailing spaces (padding) left out of every text, as the editor
// shows them. Faster for whole-file reads: the padding is never decoded.
RecipeRecord decodeRecordTrimmed(const char* slot, qsizetype len);

// Decodes the 40-byte name field of a slot of len bytes, padding included.
QString decodeDishName(const char* slot, qsizetype len);

// Trailing spaces cannot be told from padding: the editor drops them when it stores and shows.
QString trimTrailingSpaces(const QString& text);

// A stored text as the editor shows it: trailing spaces dropped, CR LF as "\n".
QString shownText(const QString& stored);
// A text typed with "\n" line breaks as the editor stores it: CR LF, trailing spaces dropped.
QString storedText(const QString& shown);

} // namespace zelmora
