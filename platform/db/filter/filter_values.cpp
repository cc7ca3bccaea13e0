#include "platform/db/filter/filter_values.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "foundation/util/number_text.h"

namespace dk6::db::filter {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int DigitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::optional<int64_t> ValidDate(int year, int month, int day) {
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const int days = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > days) return std::nullopt;
  return static_cast<int64_t>(year) * 10000 + month * 100 + day;
}

// Doubles that hold whole numbers in this range are exact as integers.
constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53

SqlValue FromDouble(double value) {
  if (std::trunc(value) == value && std::fabs(value) < kExactWholeLimit) return static_cast<int64_t>(value);
  return value;
}

}  // namespace

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<std::string> PrefixUpperBound(std::string_view prefix) {
  std::string bound(prefix);
  while (!bound.empty() && static_cast<unsigned char>(bound.back()) == 0xFF) bound.pop_back();
  if (bound.empty()) return std::nullopt;
  bound.back() = static_cast<char>(static_cast<unsigned char>(bound.back()) + 1);
  return bound;
}

std::optional<SqlValue> NumberLiteralValue(std::string_view number) {
  const bool negative = !number.empty() && number.front() == '-';
  const std::string_view digits = negative ? number.substr(1) : number;
  if (AllDigits(digits)) {
    int64_t value = 0;
    bool fits = true;
    for (char c : digits) {
      const int digit = c - '0';
      if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
        fits = false;
        break;
      }
      value = value * 10 + digit;
    }
    if (fits) return SqlValue{negative ? -value : value};
  }
  const std::optional<double> real = TextToFloat(number);
  if (!real) return std::nullopt;
  return *real;
}

std::string NumberText(const SqlValue& number) {
  if (const auto* integer = std::get_if<int64_t>(&number)) return IntToText(*integer);
  if (const auto* real = std::get_if<double>(&number)) {
    const SqlValue whole = FromDouble(*real);
    if (const auto* integer = std::get_if<int64_t>(&whole)) return IntToText(*integer);
    return FloatToText(*real);
  }
  return std::get<std::string>(number);
}

std::optional<SqlValue> NumberFromText(std::string_view text) {
  const std::optional<double> value = TextToFloat(text);
  if (!value) return std::nullopt;
  return FromDouble(*value);
}

std::optional<int64_t> DateFromText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  text = TrimTrailingBlanks(text);
  if (text.find_first_not_of(" /") == std::string_view::npos) return 0;
  if (text.size() == 8 && AllDigits(text)) {
    return ValidDate(DigitsValue(text.substr(0, 4)), DigitsValue(text.substr(4, 2)), DigitsValue(text.substr(6, 2)));
  }
  const size_t first = text.find('/');
  const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view month = text.substr(0, first);
  const std::string_view day = text.substr(first + 1, second - first - 1);
  const std::string_view year = text.substr(second + 1);
  if (!AllDigits(month) || month.size() > 2 || !AllDigits(day) || day.size() > 2 || !AllDigits(year) ||
      year.size() != 4) {
    return std::nullopt;
  }
  return ValidDate(DigitsValue(year), DigitsValue(month), DigitsValue(day));
}

}  // namespace dk6::db::filter
