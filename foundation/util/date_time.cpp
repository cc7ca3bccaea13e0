#include "foundation/util/date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace dk6 {
namespace {

// Days from 12/30/1899 to 01/01/1970.
constexpr long kUnixEpochDay = 25569;
constexpr long long kMsPerDay = 86400000LL;

// Days since 01/01/1970 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(long y, long m, long d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& year, int& month, int& day) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeParts& p) {
  long days = DaysFromCivil(p.year, p.month, p.day) + kUnixEpochDay;
  long long ms = ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
  return static_cast<double>(days) + static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

DateTimeParts DecodeDateTime(TDateTime value) {
  if (!std::isfinite(value) || std::fabs(value) > 3e6) value = 0;  // beyond year 9999: treat as unset
  long long total = std::llround(value * static_cast<double>(kMsPerDay));
  long long days = total / kMsPerDay;
  long long ms = total % kMsPerDay;
  if (ms < 0) {
    ms += kMsPerDay;
    --days;
  }
  DateTimeParts p;
  CivilFromDays(static_cast<long>(days - kUnixEpochDay), p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

TDateTime ToDateTime(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  auto since_epoch = duration_cast<milliseconds>(moment.time_since_epoch()).count();
  auto seconds = static_cast<time_t>(since_epoch / 1000);
  long long ms = since_epoch % 1000;
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec, static_cast<int>(ms)});
}

TDateTime Now() { return ToDateTime(std::chrono::system_clock::now()); }

std::string DateText(TDateTime value) {
  DateTimeParts p = DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.month, p.day, p.year);
  return buf;
}

std::string TimeText(TDateTime value) {
  DateTimeParts p = DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return buf;
}

std::string DateTimeText(TDateTime value) { return DateText(value) + " " + TimeText(value); }

int DayOfWeekIndex(TDateTime value) {
  DateTimeParts p = DecodeDateTime(value);
  long days = DaysFromCivil(p.year, p.month, p.day);  // 01/01/1970 was a Thursday
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

std::string DayName(TDateTime value) {
  static const char* const kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return kNames[DayOfWeekIndex(value)];
}

}  // namespace dk6
