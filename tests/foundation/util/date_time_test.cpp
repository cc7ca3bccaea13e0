#include "foundation/util/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace dk6 {
namespace {

TEST(DateTime, KnownDaysAndTexts) {
  struct Case {
    DateTimeParts parts;
    double serial;
    const char* date;
    const char* time;
    const char* day;
  };
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0, "12/30/1899", "00:00:00", "Saturday"},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0, "01/01/1900", "00:00:00", "Monday"},
      {{2000, 2, 29, 12, 0, 0, 0}, 36585.5, "02/29/2000", "12:00:00", "Tuesday"},
      {{2018, 12, 4, 23, 59, 59, 0}, 43438.0 + 86399.0 / 86400.0, "12/04/2018", "23:59:59", "Tuesday"},
      {{2100, 1, 1, 0, 0, 0, 0}, 73051.0, "01/01/2100", "00:00:00", "Friday"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EncodeDateTime(c.parts), c.serial, 1e-9) << c.date;
    EXPECT_EQ(DateText(c.serial), c.date);
    EXPECT_EQ(TimeText(c.serial), c.time) << c.date;
    EXPECT_EQ(DayName(c.serial), c.day) << c.date;
    DateTimeParts back = DecodeDateTime(c.serial);
    EXPECT_EQ(back.year, c.parts.year);
    EXPECT_EQ(back.month, c.parts.month);
    EXPECT_EQ(back.day, c.parts.day);
    EXPECT_EQ(back.second, c.parts.second);
  }
}

TEST(DateTime, MillisecondJustBeforeMidnightStaysOnItsDay) {
  double value = EncodeDateTime({2024, 3, 10, 23, 59, 59, 999});
  DateTimeParts p = DecodeDateTime(value);
  EXPECT_EQ(p.day, 10);
  EXPECT_EQ(p.millisecond, 999);
  EXPECT_EQ(DateTimeText(value), "03/10/2024 23:59:59");
}

TEST(DateTime, MomentsUseTheZoneRulesOfTheirOwnDate) {
  const char* old_tz = std::getenv("TZ");
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  using std::chrono::system_clock;
  // 2024-01-15 12:00 UTC is 07:00 EST; 2024-07-15 12:00 UTC is 08:00 EDT.
  EXPECT_EQ(TimeText(ToDateTime(system_clock::from_time_t(1705320000))), "07:00:00");
  EXPECT_EQ(TimeText(ToDateTime(system_clock::from_time_t(1721044800))), "08:00:00");
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(DateTime, GarbageValuesDecodeWithoutCrashing) {
  for (double v : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), -0.5}) {
    EXPECT_EQ(DateText(v).size(), 10u);
  }
}

}  // namespace
}  // namespace dk6
