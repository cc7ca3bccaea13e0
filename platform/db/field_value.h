// Conversions between the values callers read and write (text, integers,
// floats, TDateTime) and the storage form of each field type.
//
// Storage forms: Char is bytes without trailing blanks, cut to the field's
// length; Numeric with no decimals is an integer, with decimals a double
// rounded to them; Date is the integer yyyymmdd with 0 for an empty date;
// Logical is 0 or 1; Memo and Binary are bytes as given.
//
// Conversions raise EADSDatabaseError (kTypeMismatch, kOverflow) naming the
// field; the table layer adds the table's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/date_time.h"
#include "platform/db/schema.h"

namespace dk6::db {

SqlValue EmptyValue(const FieldInfo& field);
bool IsEmptyValue(const FieldInfo& field, const SqlValue& value);

SqlValue ValueFromText(const FieldInfo& field, std::string_view text);
SqlValue ValueFromInteger(const FieldInfo& field, int64_t value);
SqlValue ValueFromFloat(const FieldInfo& field, double value);
SqlValue ValueFromDateTime(const FieldInfo& field, TDateTime value);
SqlValue ValueFromBoolean(const FieldInfo& field, bool value);

// The value read back: numbers as plain decimal text ("30", "1.5"), dates as
// "MM/DD/YYYY" ("" when empty), logicals as "True"/"False".
std::string ValueText(const FieldInfo& field, const SqlValue& value);
int64_t ValueInteger(const FieldInfo& field, const SqlValue& value);
double ValueFloat(const FieldInfo& field, const SqlValue& value);
TDateTime ValueDateTime(const FieldInfo& field, const SqlValue& value);  // 0 for an empty date
bool ValueBoolean(const FieldInfo& field, const SqlValue& value);

// A value already in storage form brought to the field's type (used when a
// row moves into a changed layout): Char is cut, numbers must fit.
SqlValue ConvertValue(const FieldInfo& from, const SqlValue& value, const FieldInfo& to);

// yyyymmdd of "MM/DD/YYYY", "M/D/YYYY" or "YYYYMMDD"; empty when the text is
// no valid date. A blank text is not a date either.
std::optional<int64_t> ParseDateText(std::string_view text);

// The key of a record in an index as one text: every segment but the last
// padded to its field's width (Char left-aligned, numbers right-aligned,
// dates as yyyymmdd or blanks), the last one unpadded. KeyValues reads such a
// text back: a shorter text gives the leading segments only.
std::string KeyText(const std::vector<FieldInfo>& segments, const std::vector<SqlValue>& values);
std::vector<SqlValue> KeyValues(const std::vector<FieldInfo>& segments, std::string_view text);

}  // namespace dk6::db
