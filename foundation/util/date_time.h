// Dates and times as the rest of the system computes with them.
//
// A TDateTime is a double counting days since 12/30/1899 00:00 local time;
// the fraction is the time of day. Text forms are fixed, whatever the
// machine's locale: "MM/DD/YYYY" dates, 24-hour "hh:mm:ss" times and English
// day names.
#pragma once

#include <chrono>
#include <string>

namespace dk6 {

using TDateTime = double;

struct DateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

TDateTime EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(TDateTime value);

// The local date and time of a moment (zone rules of that moment).
TDateTime ToDateTime(std::chrono::system_clock::time_point moment);

// The current local date and time.
TDateTime Now();

// "MM/DD/YYYY", "hh:mm:ss", and both joined by a blank.
std::string DateText(TDateTime value);
std::string TimeText(TDateTime value);
std::string DateTimeText(TDateTime value);

// 0 Sunday .. 6 Saturday.
int DayOfWeekIndex(TDateTime value);

// "Sunday" .. "Saturday".
std::string DayName(TDateTime value);

}  // namespace dk6
