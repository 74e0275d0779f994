#pragma once

#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelmora::cp932
{

// One change made so a text fits code page 932: from became to (empty when from was dropped).
struct Substitution {
    QString from;
    QString to;

    bool dropped() const { return to.isEmpty(); }
    bool operator==(const Substitution&) const = default;
};

// A text in the form code page 932 can hold.
struct StorableText {
    QString text;
    QList<Substitution> changes; // each distinct change once, in the order met
    QStringList unkept;          // characters (each once) the file cannot hold: stored as "?"
};

// Converts the characters code page 932 lacks into a faithful form it has: vulgar fractions
// to "1/2" ("1½" to "1 1/2"), dashes to "-", º and ˚ to °, accented letters to their base
// letters, compatibility forms to their plain form, odd spaces to a space. Invisible
// formatting characters and pure decoration (hearts, flowers, star variants; an emoji at
// the start of a line, where it serves as a bullet) are dropped. Every character the set
// has is left as it is; what has no such form stays, and is listed in unkept.
StorableText storableText(const QString& text);

// The conversions of one text field of a recipe.
struct FieldConversion {
    const TextField* field;
    QList<Substitution> changes;
    QStringList unkept;
};

// Converts every text field of rec in place; returns the fields that changed or still hold
// characters that cannot be kept, in field order.
QList<FieldConversion> makeStorable(RecipeRecord& rec);

// A character as a report shows it: itself, or its code (characterCode) when it is
// invisible (a space, a joiner, a control).
QString shownCharacter(const QString& ch);
// The code points of a character: "U+20BB7", "U+1F468 U+200D U+1F373".
QString characterCode(const QString& ch);

} // namespace zelmora::cp932
