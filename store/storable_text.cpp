#include "store/storable_text.h"

#include "store/cp932.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace zelmora::cp932
{
namespace
{

// One code point as text (QString::fromUcs4 would take a leading U+FEFF for a byte order mark).
QString fromCodePoint(char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(cp)), QChar(QChar::lowSurrogate(cp))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(cp)));
}

bool keeps(const QString& s)
{
    // The converter takes a leading U+FEFF for a byte order mark and drops it unnoticed.
    if (s.contains(QChar(0xFEFF)))
        return false;
    bool replaced = false;
    encode(s, &replaced);
    return !replaced;
}

// keeps() for one code point, remembered per thread for the Basic Multilingual Plane:
// a long text asks about each of its characters.
bool keepsCodePoint(char32_t cp)
{
    if (cp < 0x80)
        return true;
    if (cp > 0xFFFF)
        return keeps(fromCodePoint(cp));
    enum : quint8 { Unknown, Kept, Lacked };
    thread_local std::array<quint8, 0x10000> known{};
    quint8& k = known[cp];
    if (k == Unknown)
        k = keeps(fromCodePoint(cp)) ? Kept : Lacked;
    return k == Kept;
}

bool isMark(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isEmojiModifier(char32_t cp)
{
    return cp >= 0x1F3FB && cp <= 0x1F3FF;
}

// Pictographs: emoji, and the symbol blocks emoji are drawn from.
bool isPictograph(char32_t cp)
{
    return (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF) || (cp >= 0x1F000 && cp <= 0x1FAFF);
}

// Symbols that only adorn a text wherever they stand: hearts, flowers, sparkles, star variants.
bool isDecoration(char32_t cp)
{
    if (QChar::category(cp) != QChar::Symbol_Other)
        return false;
    if (cp >= 0x2776 && cp <= 0x2793) // dingbat digits in circles count something
        return false;
    if ((cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF))
        return true;
    return (cp >= 0x1F490 && cp <= 0x1F49F)    // hearts
           || cp == 0x1F5A4 || cp == 0x1F90D   // black and white heart
           || cp == 0x1F90E || cp == 0x1F9E1   // brown and orange heart
           || cp == 0x1F31F || cp == 0x1F320   // glowing and shooting star
           || (cp >= 0x1F338 && cp <= 0x1F33C) // blossoms
           || cp == 0x1F4AB || cp == 0x1F380;  // dizzy, ribbon
}

// The plain form of a character the set lacks, from a fixed table; nullopt when it has none.
std::optional<QString> tableForm(char32_t cp)
{
    switch (cp) {
    // Dashes and hyphens the set lacks; U+2010, U+2014, U+2015 and U+2212 it has.
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2043:
    case 0xFE58:
    case 0xFE63:
        return QStringLiteral("-");
    case 0x2E3A:
    case 0x2E3B:
        return QStringLiteral("\u2015\u2015");
    // Degree look-alikes.
    case 0x00BA:
    case 0x02DA:
        return QStringLiteral("\u00B0");
    // Quotes the set lacks, as the ones it has.
    case 0x201A:
    case 0x201B:
    case 0x2039:
    case 0x2035:
        return QStringLiteral("\u2018");
    case 0x203A:
    case 0x02BC:
        return QStringLiteral("\u2019");
    case 0x201E:
    case 0x201F:
    case 0x00AB:
        return QStringLiteral("\u201C");
    case 0x00BB:
        return QStringLiteral("\u201D");
    case 0x00B7:
    case 0x2022:
    case 0x2027:
        return QStringLiteral("\u30FB");
    case 0x2044:
    case 0x2215:
        return QStringLiteral("/");
    // Multiplication crosses among the dingbats.
    case 0x2715:
    case 0x2716:
        return QStringLiteral("\u00D7");
    // Letters without a decomposition.
    case 0x00DF:
        return QStringLiteral("ss");
    case 0x00E6:
        return QStringLiteral("ae");
    case 0x00C6:
        return QStringLiteral("AE");
    case 0x0153:
        return QStringLiteral("oe");
    case 0x0152:
        return QStringLiteral("OE");
    case 0x00F8:
        return QStringLiteral("o");
    case 0x00D8:
        return QStringLiteral("O");
    case 0x0142:
        return QStringLiteral("l");
    case 0x0141:
        return QStringLiteral("L");
    case 0x0111:
        return QStringLiteral("d");
    case 0x0110:
        return QStringLiteral("D");
    case 0x0131:
        return QStringLiteral("i");
    // Invisible formatting: soft hyphen, zero-width space and joiners, word joiner, byte order mark.
    case 0x00AD:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
        return QString();
    default:
        break;
    }
    // Spaces of other widths.
    if (cp == 0x00A0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F)
        return QStringLiteral(" ");
    return std::nullopt;
}

QString withoutMarks(const QString& s)
{
    QString out;
    for (uint cp : s.toUcs4())
        if (!isMark(cp))
            out += fromCodePoint(cp);
    return out;
}

bool endsWithDigit(const QString& s)
{
    return !s.isEmpty() && s.back().isDigit();
}

bool atLineStart(const QString& s)
{
    for (qsizetype i = s.size(); i > 0; --i) {
        const QChar c = s.at(i - 1);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
        if (c != QLatin1Char(' ') && c != QChar(0x3000) && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

void addOnce(QList<Substitution>& changes, Substitution change)
{
    if (!changes.contains(change))
        changes.append(std::move(change));
}

} // namespace

StorableText storableText(const QString& text)
{
    StorableText result;
    if (keeps(text)) {
        result.text = text;
        return result;
    }
    const QList<uint> cps = text.toUcs4();
    QString& out = result.text;
    out.reserve(text.size());
    bool skipSpaces = false; // after a dropped bullet, the spaces that set it apart go too
    for (qsizetype i = 0; i < cps.size();) {
        // One character: a code point with the marks, modifiers and joined code points that follow it.
        const char32_t base = cps[i];
        qsizetype end = i + 1;
        while (end < cps.size()) {
            if (isMark(cps[end]) || isEmojiModifier(cps[end]))
                ++end;
            else if (cps[end] == 0x200D && end + 1 < cps.size() && isPictograph(cps[end + 1]))
                end += 2;
            else
                break;
        }
        const qsizetype start = i;
        i = end;
        if (skipSpaces && (base == U' ' || base == 0x3000 || base == U'\t'))
            continue;
        skipSpaces = false;
        if (end == start + 1 && keepsCodePoint(base)) {
            if (QChar::requiresSurrogates(base))
                out += fromCodePoint(base);
            else
                out += QChar(char16_t(base));
            continue;
        }

        QString unit;
        for (qsizetype k = start; k < end; ++k)
            unit += fromCodePoint(cps[k]);
        if (keeps(unit)) {
            out += unit;
            continue;
        }
        // A letter with a combining mark the set has composed (か + ゛ as が).
        if (const QString composed = unit.normalized(QString::NormalizationForm_C);
            !composed.isEmpty() && composed != unit && keeps(composed)) {
            out += composed;
            continue;
        }
        const QString baseText = fromCodePoint(base);
        std::optional<QString> plain;
        if (keeps(baseText)) {
            plain = baseText; // the marks the set lacks go
        } else if (!tableForm(base) && (isDecoration(base) || (isPictograph(base) && atLineStart(out)))) {
            // The spaces that set it apart go with it, at the start of a line and after a space.
            skipSpaces = atLineStart(out) || out.endsWith(QLatin1Char(' ')) || out.endsWith(QChar(0x3000));
            addOnce(result.changes, {unit, QString()});
            // Between two words it stood for a break: a space keeps them apart.
            if (!skipSpaces && !out.isEmpty() && out.back().isLetterOrNumber() && i < cps.size() &&
                QChar::isLetterOrNumber(cps[i]))
                out += QLatin1Char(' ');
            continue;
        } else if (QChar::decompositionTag(base) == QChar::Fraction) {
            QString fraction = baseText.normalized(QString::NormalizationForm_KC);
            fraction.replace(QChar(0x2044), QLatin1Char('/'));
            addOnce(result.changes, {unit, fraction});
            // "1½" is one and a half: a space keeps the whole apart from the fraction.
            if (endsWithDigit(out))
                out += QLatin1Char(' ');
            out += fraction;
            continue;
        } else if (std::optional<QString> fixed = tableForm(base)) {
            plain = fixed;
        } else if (const QString compatible = baseText.normalized(QString::NormalizationForm_KC);
                   compatible != baseText && keeps(compatible)) {
            plain = compatible;
        } else if (const QString bare = withoutMarks(baseText.normalized(QString::NormalizationForm_KD));
                   !bare.isEmpty() && bare != baseText && keeps(bare)) {
            plain = bare;
        }
        if (plain) {
            addOnce(result.changes, {unit, *plain});
            out += *plain;
            continue;
        }
        // No form the set has: one "?" for the whole character.
        out += baseText;
        if (!result.unkept.contains(unit))
            result.unkept << unit;
    }
    return result;
}

QList<FieldConversion> makeStorable(RecipeRecord& rec)
{
    QList<FieldConversion> found;
    for (const TextField& f : TEXT_FIELDS) {
        StorableText s = storableText(rec.*f.member);
        if (s.changes.isEmpty() && s.unkept.isEmpty())
            continue;
        rec.*f.member = s.text;
        found.append({&f, std::move(s.changes), std::move(s.unkept)});
    }
    return found;
}

QString shownCharacter(const QString& ch)
{
    const QList<uint> cps = ch.toUcs4();
    const auto invisible = [](char32_t cp) {
        switch (QChar::category(cp)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Mark_NonSpacing:
            return true;
        default:
            return false;
        }
    };
    if (!std::all_of(cps.begin(), cps.end(), invisible))
        return ch;
    return characterCode(ch);
}

QString characterCode(const QString& ch)
{
    QStringList codes;
    for (uint cp : ch.toUcs4())
        codes << QStringLiteral("U+%1").arg(QString::number(uint(cp), 16).toUpper(), 4, QLatin1Char('0'));
    return codes.join(QLatin1Char(' '));
}

} // namespace zelmora::cp932
