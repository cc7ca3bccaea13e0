#include "platform/db/field_value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"
#include "platform/db/database_error.h"
#include "platform/db/filter/filter_values.h"

namespace dk6::db {
namespace {

[[noreturn]] void Mismatch(const FieldInfo& field, const std::string& what) {
  throw EADSDatabaseError(kTypeMismatch, "", what + " for field " + field.name);
}

[[noreturn]] void Overflow(const FieldInfo& field, const std::string& value) {
  throw EADSDatabaseError(kOverflow, "",
                          "Value " + value + " does not fit field " + field.name + " (Numeric " +
                              std::to_string(field.length) + "," + std::to_string(field.decimals) + ")");
}

bool IsDecimalNumeric(const FieldInfo& field) { return field.type == FieldType::kNumeric && field.decimals > 0; }

std::string CutChar(const FieldInfo& field, std::string_view text) {
  if (field.length > 0 && text.size() > static_cast<size_t>(field.length)) text = text.substr(0, field.length);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A Numeric value fits when its text with the field's decimals, sign and
// point included, is no longer than the field.
SqlValue FitNumeric(const FieldInfo& field, double value) {
  if (!std::isfinite(value)) Overflow(field, FloatToText(value));
  std::string text = FloatToStrDec(field.decimals, value);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);  // no "-0.00"
  if (field.length > 0 && text.size() > static_cast<size_t>(field.length)) Overflow(field, FloatToText(value));
  if (field.decimals > 0) return *TextToFloat(text);
  auto whole = ParseInt64(text);
  if (!whole) Overflow(field, FloatToText(value));
  return *whole;
}

// A plain decimal text ("-12.345") rounded to the decimals on its digits,
// halves away from zero, so that what was typed is what is kept; empty for
// any other form (exponents).
std::optional<std::string> RoundDecimalText(std::string_view text, int decimals) {
  text = TrimView(text);
  std::string sign;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    if (text.front() == '-') sign = "-";
    text.remove_prefix(1);
  }
  const size_t dot = text.find('.');
  std::string whole(text.substr(0, dot));
  std::string fraction(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1));
  if (whole.empty() && fraction.empty()) return std::nullopt;
  for (char c : whole + fraction) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  if (whole.empty()) whole = "0";
  const bool round_up =
      fraction.size() > static_cast<size_t>(decimals) && fraction[static_cast<size_t>(decimals)] >= '5';
  fraction.resize(static_cast<size_t>(decimals), '0');
  std::string digits = whole + fraction;
  if (round_up) {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, "1");
    } else {
      ++digits[i - 1];
    }
  }
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - static_cast<size_t>(decimals) - 1);
  digits.erase(0, first);
  std::string result = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  if (decimals > 0) result += "." + digits.substr(digits.size() - static_cast<size_t>(decimals));
  if (result.find_first_not_of("0.") == std::string::npos) sign.clear();  // no "-0.00"
  return sign + result;
}

SqlValue FitNumeric(const FieldInfo& field, int64_t value) {
  if (field.decimals > 0) return FitNumeric(field, static_cast<double>(value));
  std::string text = IntToText(value);
  if (field.length > 0 && text.size() > static_cast<size_t>(field.length)) Overflow(field, text);
  return value;
}

int64_t DateOf(int year, int month, int day) { return (static_cast<int64_t>(year) * 100 + month) * 100 + day; }

std::string TwoDigits(int64_t n) {
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string YmdText(int64_t ymd) {
  if (ymd == 0) return "";
  std::string year = std::to_string(ymd / 10000);
  return TwoDigits(ymd / 100 % 100) + "/" + TwoDigits(ymd % 100) + "/" +
         std::string(4 - std::min<size_t>(4, year.size()), '0') + year;
}

TDateTime YmdToDateTime(int64_t ymd) {
  if (ymd == 0) return 0;
  return EncodeDateTime(
      {static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100), static_cast<int>(ymd % 100)});
}

int64_t AsInt(const SqlValue& value) {
  if (auto* i = std::get_if<int64_t>(&value)) return *i;
  if (auto* d = std::get_if<double>(&value)) return std::llround(*d);
  return ParseInt64(std::get<std::string>(value)).value_or(0);
}

double AsDouble(const SqlValue& value) {
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  return TextToFloat(std::get<std::string>(value)).value_or(0);
}

const std::string& AsBytes(const SqlValue& value) {
  static const std::string kEmpty;
  auto* s = std::get_if<std::string>(&value);
  return s ? *s : kEmpty;
}

std::optional<bool> ParseLogical(std::string_view text) {
  const std::string word = UpperText(TrimView(text));
  if (word.empty() || word == "F" || word == "FALSE" || word == "N" || word == "NO" || word == "0" || word == ".F.")
    return false;
  if (word == "T" || word == "TRUE" || word == "Y" || word == "YES" || word == "1" || word == ".T.") return true;
  return std::nullopt;
}

}  // namespace

SqlValue EmptyValue(const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kChar:
    case FieldType::kMemo:
    case FieldType::kBinary:
      return std::string();
    case FieldType::kNumeric:
      return field.decimals > 0 ? SqlValue{0.0} : SqlValue{int64_t{0}};
    default:
      return int64_t{0};
  }
}

bool IsEmptyValue(const FieldInfo& field, const SqlValue& value) {
  if (IsDecimalNumeric(field)) return AsDouble(value) == 0;
  if (auto* s = std::get_if<std::string>(&value)) return s->empty();
  return AsInt(value) == 0;
}

std::optional<int64_t> ParseDateText(std::string_view text) {
  // The filter language reads date texts the same way, but takes a blank one
  // for the empty date.
  const std::optional<int64_t> ymd = filter::DateFromText(TrimView(text));
  if (!ymd || *ymd == 0) return std::nullopt;
  return ymd;
}

SqlValue ValueFromText(const FieldInfo& field, std::string_view text) {
  switch (field.type) {
    case FieldType::kChar:
      return CutChar(field, text);
    case FieldType::kMemo:
    case FieldType::kBinary:
      return std::string(text);
    case FieldType::kNumeric:
    case FieldType::kAutoInc: {
      if (TrimView(text).empty()) return EmptyValue(field);
      if (auto whole = ParseInt64(text)) return ValueFromInteger(field, *whole);
      if (field.type == FieldType::kNumeric) {
        if (auto rounded = RoundDecimalText(text, field.decimals)) {
          if (field.length > 0 && rounded->size() > static_cast<size_t>(field.length))
            Overflow(field, std::string(TrimView(text)));
          if (field.decimals > 0) return *TextToFloat(*rounded);
          if (auto whole = ParseInt64(*rounded)) return *whole;
          Overflow(field, std::string(TrimView(text)));
        }
      }
      auto number = TextToFloat(text);
      if (!number) Mismatch(field, "'" + std::string(text) + "' is not a valid number");
      return ValueFromFloat(field, *number);
    }
    case FieldType::kDate: {
      if (TrimView(text).empty()) return int64_t{0};
      auto ymd = ParseDateText(text);
      if (!ymd) Mismatch(field, "'" + std::string(text) + "' is not a valid date");
      return *ymd;
    }
    case FieldType::kLogical: {
      auto flag = ParseLogical(text);
      if (!flag) Mismatch(field, "'" + std::string(text) + "' is not a valid logical value");
      return int64_t{*flag ? 1 : 0};
    }
  }
  return EmptyValue(field);
}

SqlValue ValueFromInteger(const FieldInfo& field, int64_t value) {
  switch (field.type) {
    case FieldType::kNumeric:
      return FitNumeric(field, value);
    case FieldType::kAutoInc:
      return value;
    case FieldType::kLogical:
      return int64_t{value != 0 ? 1 : 0};
    case FieldType::kDate:
      Mismatch(field, "An integer is not a date");
    default:
      return ValueFromText(field, IntToText(value));
  }
}

SqlValue ValueFromFloat(const FieldInfo& field, double value) {
  switch (field.type) {
    case FieldType::kNumeric:
      return FitNumeric(field, value);
    case FieldType::kAutoInc:
      if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) Overflow(field, FloatToText(value));
      return std::llround(value);
    case FieldType::kLogical:
      return int64_t{value != 0 ? 1 : 0};
    case FieldType::kDate:
      return ValueFromDateTime(field, value);
    default:
      return ValueFromText(field, FloatToText(value));
  }
}

SqlValue ValueFromDateTime(const FieldInfo& field, TDateTime value) {
  if (field.type == FieldType::kNumeric) return ValueFromFloat(field, value);
  // Years 1..9999 only: anything else is no date a field can hold.
  if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0) Mismatch(field, "Invalid date and time");
  DateTimeParts parts = DecodeDateTime(std::floor(value));
  if (field.type == FieldType::kDate) return DateOf(parts.year, parts.month, parts.day);
  if (field.type == FieldType::kChar || field.type == FieldType::kMemo) return ValueFromText(field, DateText(value));
  Mismatch(field, "A date is not a value");
}

SqlValue ValueFromBoolean(const FieldInfo& field, bool value) {
  if (field.type == FieldType::kLogical || field.type == FieldType::kNumeric) return ValueFromInteger(field, value);
  if (field.type == FieldType::kChar || field.type == FieldType::kMemo) return ValueFromText(field, value ? "T" : "F");
  Mismatch(field, "A logical value is not a value");
}

std::string ValueText(const FieldInfo& field, const SqlValue& value) {
  switch (field.type) {
    case FieldType::kNumeric:
      return field.decimals > 0 ? FloatToText(AsDouble(value)) : IntToText(AsInt(value));
    case FieldType::kAutoInc:
      return IntToText(AsInt(value));
    case FieldType::kDate:
      return YmdText(AsInt(value));
    case FieldType::kLogical:
      return AsInt(value) != 0 ? "True" : "False";
    default:
      return AsBytes(value);
  }
}

int64_t ValueInteger(const FieldInfo& field, const SqlValue& value) {
  switch (field.type) {
    case FieldType::kNumeric:
    case FieldType::kAutoInc:
    case FieldType::kLogical:
      return AsInt(value);
    case FieldType::kDate:
      Mismatch(field, "A date is not an integer");
    default: {
      const std::string& text = AsBytes(value);
      if (TrimView(text).empty()) return 0;
      auto number = ParseInt64(text);
      if (!number) Mismatch(field, "'" + text + "' is not a valid integer value");
      return *number;
    }
  }
}

double ValueFloat(const FieldInfo& field, const SqlValue& value) {
  switch (field.type) {
    case FieldType::kNumeric:
    case FieldType::kAutoInc:
    case FieldType::kLogical:
      return AsDouble(value);
    case FieldType::kDate:
      return YmdToDateTime(AsInt(value));
    default: {
      const std::string& text = AsBytes(value);
      if (TrimView(text).empty()) return 0;
      auto number = TextToFloat(text);
      if (!number) Mismatch(field, "'" + text + "' is not a valid floating point value");
      return *number;
    }
  }
}

TDateTime ValueDateTime(const FieldInfo& field, const SqlValue& value) {
  switch (field.type) {
    case FieldType::kDate:
      return YmdToDateTime(AsInt(value));
    case FieldType::kNumeric:
    case FieldType::kAutoInc:
      return AsDouble(value);
    case FieldType::kLogical:
      Mismatch(field, "A logical value is not a date");
    default: {
      const std::string& text = AsBytes(value);
      if (TrimView(text).empty()) return 0;
      auto ymd = ParseDateText(text);
      if (!ymd) Mismatch(field, "'" + text + "' is not a valid date");
      return YmdToDateTime(*ymd);
    }
  }
}

bool ValueBoolean(const FieldInfo& field, const SqlValue& value) {
  if (std::holds_alternative<std::string>(value)) {
    auto flag = ParseLogical(AsBytes(value));
    if (!flag) Mismatch(field, "'" + AsBytes(value) + "' is not a valid logical value");
    return *flag;
  }
  return AsDouble(value) != 0;
}

SqlValue ConvertValue(const FieldInfo& from, const SqlValue& value, const FieldInfo& to) {
  if (from.type == to.type) {
    switch (to.type) {
      case FieldType::kNumeric:
        return IsDecimalNumeric(from) ? ValueFromFloat(to, AsDouble(value)) : ValueFromInteger(to, AsInt(value));
      case FieldType::kChar:
        return CutChar(to, AsBytes(value));
      case FieldType::kMemo:
      case FieldType::kBinary:
        return AsBytes(value);
      default:
        return AsInt(value);
    }
  }
  return ValueFromText(to, ValueText(from, value));
}

std::string KeyText(const std::vector<FieldInfo>& segments, const std::vector<SqlValue>& values) {
  std::string key;
  for (size_t i = 0; i < segments.size() && i < values.size(); ++i) {
    const FieldInfo& field = segments[i];
    const bool last = i + 1 == segments.size();
    std::string part;
    bool right_aligned = false;
    switch (field.type) {
      case FieldType::kNumeric:
        part = field.decimals > 0 ? FloatToStrDec(field.decimals, AsDouble(values[i])) : IntToText(AsInt(values[i]));
        right_aligned = true;
        break;
      case FieldType::kDate:
        part = AsInt(values[i]) == 0 ? std::string() : std::to_string(AsInt(values[i]));
        break;
      case FieldType::kLogical:
        part = AsInt(values[i]) != 0 ? "T" : "F";
        break;
      default:
        part = ValueText(field, values[i]);
    }
    const size_t width = field.type == FieldType::kDate ? 8 : static_cast<size_t>(std::max(field.length, 1));
    if (!last && part.size() < width) part.insert(right_aligned ? 0 : part.size(), width - part.size(), ' ');
    key += part;
  }
  return key;
}

std::vector<SqlValue> KeyValues(const std::vector<FieldInfo>& segments, std::string_view text) {
  std::vector<SqlValue> values;
  for (size_t i = 0; i < segments.size() && !text.empty(); ++i) {
    const FieldInfo& field = segments[i];
    const bool last = i + 1 == segments.size();
    const size_t width = field.type == FieldType::kDate ? 8 : static_cast<size_t>(std::max(field.length, 1));
    std::string_view part = last ? text : text.substr(0, width);
    text.remove_prefix(part.size());
    if (field.type == FieldType::kDate && TrimView(part).size() == 8) {
      auto ymd = ParseDateText(part);
      if (!ymd) Mismatch(field, "'" + std::string(part) + "' is not a valid date");
      values.push_back(*ymd);
    } else if (field.type == FieldType::kLogical) {
      values.push_back(ValueFromText(field, TrimView(part)));
    } else {
      values.push_back(ValueFromText(field, field.type == FieldType::kChar ? part : TrimView(part)));
    }
  }
  return values;
}

}  // namespace dk6::db
