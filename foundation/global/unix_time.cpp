#include "foundation/global/unix_time.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "foundation/util/text.h"

namespace dk6 {
namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kUnixEpochDay = 25569;  // 01/01/1970 as a TDateTime

// Reads 1 to max_digits decimal digits at pos; false when there is none.
bool ReadNumber(std::string_view text, size_t& pos, size_t max_digits, int& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  return pos > start;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ParseDateTime(std::string_view text, DateTimeParts& p) {
  text = TrimView(text);
  size_t pos = 0;
  p = DateTimeParts{};
  if (!ReadNumber(text, pos, 2, p.month) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 2, p.day) ||
      !Expect(text, pos, '/'))
    return false;
  const size_t year_start = pos;
  if (!ReadNumber(text, pos, 4, p.year) || pos - year_start != 4) return false;
  if (pos < text.size()) {
    if (!Expect(text, pos, ' ')) return false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (!ReadNumber(text, pos, 2, p.hour) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, p.minute))
      return false;
    if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 2, p.second))) return false;
    if (pos != text.size()) return false;
  }
  return p.year >= 1 && p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= DaysInMonth(p.year, p.month) &&
         p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

std::string DisplayText(const DateTimeParts& p) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", kDays[DayOfWeekIndex(EncodeDateTime(p))],
                kMonths[p.month - 1], p.day, p.hour, p.minute, p.second, p.year);
  return text;
}

}  // namespace

int32_t TimeZoneBiasSeconds() {
  const time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<int32_t>(-local.tm_gmtoff);
}

int64_t DateTimeToUnixTime(std::string_view text, std::string& display) {
  DateTimeParts p;
  if (!ParseDateTime(text, p)) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid date and time (MM/DD/YYYY hh:mm:ss)");
  }
  std::tm local{};
  local.tm_year = p.year - 1900;
  local.tm_mon = p.month - 1;
  local.tm_mday = p.day;
  local.tm_hour = p.hour;
  local.tm_min = p.minute;
  local.tm_sec = p.second;
  local.tm_isdst = -1;  // the zone's rules at that moment decide
  local.tm_wday = -1;   // left alone by mktime only when it fails
  const time_t seconds = std::mktime(&local);
  if (local.tm_wday == -1) {
    throw std::invalid_argument("'" + std::string(text) + "' cannot be converted to Unix time");
  }
  display = DisplayText(p);
  return static_cast<int64_t>(seconds);
}

TDateTime UnixTimeToDateTime(int64_t seconds) {
  const auto moment = static_cast<time_t>(seconds);
  std::tm local{};
  // localtime_r counts years from 1900 in an int; near its end the calendar
  // year itself would not fit one.
  if (localtime_r(&moment, &local) != nullptr && local.tm_year <= std::numeric_limits<int>::max() - 1900) {
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, 0});
  }
  // Beyond the calendar: plain arithmetic with today's bias.
  return kUnixEpochDay + (static_cast<double>(seconds) - TimeZoneBiasSeconds()) / kSecondsPerDay;
}

}  // namespace dk6
