#pragma once

#include "store/recipe_record.h"
#include "store/storable_text.h"
#include "store/text_fields.h"

#include <QString>
#include <optional>

namespace zlrtool
{

// The text fields: their keys in exports, places in the record, widths and captions.
using TextField = zelmora::TextField;
inline constexpr const auto& kTextFields = zelmora::TEXT_FIELDS;
namespace field = zelmora::field;

// Texts are exported as the editor shows them and imported as it stores what was typed.
QString exportText(const QString& stored);
// CR LF in an import counts as one break, as "\n" does.
QString importText(QString text);
// The text with every line break as a space, for one-line output.
QString oneLine(QString text);

// The changes made so a text fits code page 932, for a report: "½ -> 1/2, ♥ dropped".
QString conversionText(const QList<zelmora::cp932::Substitution>& changes);
// The characters stored as "?", for a report.
QString unkeptText(const QString& unkept);

// A stamp as an ISO 8601 local date-time, with milliseconds only when it has them.
QString isoStamp(double oleDate);
// A local date-time "yyyy-MM-ddTHH:mm:ss[.zzz]" (or a date alone); one with a zone is
// converted to local time.
std::optional<double> parseIsoStamp(const QString& text);

} // namespace zlrtool
