// Conversions of the values written in a filter into the storage forms the
// table engine compares with: Char text without trailing blanks, integers or
// doubles for Numeric fields, yyyymmdd integers for Date fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/schema.h"

namespace dk6::db::filter {

// The text without trailing blanks (0x20 only, as Char values are stored).
std::string_view TrimTrailingBlanks(std::string_view text);

// The least text above every text that starts with `prefix`, byte-wise;
// nothing when there is none (an empty prefix or one of 0xFF bytes only).
std::optional<std::string> PrefixUpperBound(std::string_view prefix);

// The value of a number written in the filter ("12", "-999999", "1.5",
// ".5"): an integer when it has no fraction and fits, else a double;
// nothing when it is beyond the range of a double.
std::optional<SqlValue> NumberLiteralValue(std::string_view number);

// The decimal text of a number value, as a Char field holding it would show
// it: "123", "-5", "1.5".
std::string NumberText(const SqlValue& number);

// The number in a text compared with a Numeric field ("12", " 007", "1.5");
// nothing when the text is no number.
std::optional<SqlValue> NumberFromText(std::string_view text);

// The yyyymmdd value of a date text compared with a Date field:
// "MM/DD/YYYY" (also "M/D/YYYY") or "YYYYMMDD"; 0 for a blank text or the
// blank date "  /  /    "; nothing when the text is no valid date.
std::optional<int64_t> DateFromText(std::string_view text);

}  // namespace dk6::db::filter
