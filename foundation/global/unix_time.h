// Local dates and times <-> Unix seconds. Conversions use the time-zone
// rules in force at the converted moment, so a summer date converted in
// winter (or the other way round) is not an hour off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/util/date_time.h"

namespace dk6 {

// The host's offset from UTC in seconds west (UTC - local time) as it is
// now, daylight time included; 0 when it cannot be read.
int32_t TimeZoneBiasSeconds();

// The Unix seconds (UTC) of a local "MM/DD/YYYY hh:mm:ss" text (also
// "M/D/YYYY", "h:mm" or no time at all, with blanks around). display gets the
// same date and time as "ddd mmm dd hh:mm:ss yyyy" with English names
// ("Tue Dec 04 09:05:30 2018"). Raises std::invalid_argument for a text that
// is no such date and time.
int64_t DateTimeToUnixTime(std::string_view text, std::string& display);

// The local date and time of the Unix seconds.
TDateTime UnixTimeToDateTime(int64_t seconds);

}  // namespace dk6
