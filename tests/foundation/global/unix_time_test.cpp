// Local date and time <-> Unix seconds, with the zone rules of the converted
// moment.
#include "foundation/global/unix_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace dk6 {
namespace {

// Puts the process into a time zone for one test and back afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> old_;
};

// US Eastern time without the zone database: EST, EDT from the second Sunday
// of March to the first Sunday of November.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

struct Moment {
  const char* local;
  int64_t unix_seconds;
  const char* display;
};

// Winter and summer dates, and both sides of the spring change: 01:30 EST
// and 03:30 EDT are one hour apart.
const Moment kEasternMoments[] = {
    {"01/15/2018 12:00:00", 1516035600, "Mon Jan 15 12:00:00 2018"},
    {"07/01/2018 12:00:00", 1530460800, "Sun Jul 01 12:00:00 2018"},
    {"03/11/2018 01:30:00", 1520749800, "Sun Mar 11 01:30:00 2018"},
    {"03/11/2018 03:30:00", 1520753400, "Sun Mar 11 03:30:00 2018"},
    {"11/05/2018 01:30:00", 1541399400, "Mon Nov 05 01:30:00 2018"},
};

TEST(UnixTime, ConvertsWithTheRulesOfTheConvertedMomentNotOfToday) {
  ZoneScope zone(kEastern);
  for (const Moment& m : kEasternMoments) {
    SCOPED_TRACE(m.local);
    std::string display;
    EXPECT_EQ(DateTimeToUnixTime(m.local, display), m.unix_seconds);
    EXPECT_EQ(display, m.display);
    EXPECT_EQ(DateTimeText(UnixTimeToDateTime(m.unix_seconds)), m.local);
  }
}

TEST(UnixTime, RoundTripsAcrossTheYear) {
  ZoneScope zone(kEastern);
  for (int64_t seconds = 1514764800; seconds < 1546300800; seconds += 86400 * 7 + 3671) {
    const std::string text = DateTimeText(UnixTimeToDateTime(seconds));
    std::string display;
    EXPECT_EQ(DateTimeToUnixTime(text, display), seconds) << text;
  }
}

TEST(UnixTime, EpochAndTheSecondBeforeIt) {
  ZoneScope zone("UTC0");
  std::string display;
  EXPECT_EQ(DateTimeToUnixTime("01/01/1970 00:00:00", display), 0);
  EXPECT_EQ(display, "Thu Jan 01 00:00:00 1970");
  // -1 is also mktime's failure value; it must still read as a time.
  EXPECT_EQ(DateTimeToUnixTime("12/31/1969 23:59:59", display), -1);
  EXPECT_EQ(DateTimeText(UnixTimeToDateTime(-1)), "12/31/1969 23:59:59");
}

TEST(DateTimeToUnixTime, AcceptsShortFormsOfTheFixedFormat) {
  ZoneScope zone("UTC0");
  struct Case {
    const char* text;
    int64_t seconds;
    const char* display;
  };
  const Case cases[] = {
      {"1/2/2018", 1514851200, "Tue Jan 02 00:00:00 2018"},
      {"  01/02/2018  3:04 ", 1514862240, "Tue Jan 02 03:04:00 2018"},
      {"02/29/2016 23:59:59", 1456790399, "Mon Feb 29 23:59:59 2016"},
  };
  for (const Case& c : cases) {
    std::string display;
    EXPECT_EQ(DateTimeToUnixTime(c.text, display), c.seconds) << c.text;
    EXPECT_EQ(display, c.display);
  }
}

TEST(DateTimeToUnixTime, RaisesForTextsThatAreNoDateAndTime) {
  ZoneScope zone("UTC0");
  for (const char* text : {"", "abc", "13/01/2018", "02/29/2018", "00/10/2018", "2018-01-02", "01/02/18",
                           "01/02/2018 24:00:00", "01/02/2018 12:60", "01/02/2018 12:00:00 PM", "01/02/2018x"}) {
    std::string display = "untouched";
    EXPECT_THROW(DateTimeToUnixTime(text, display), std::invalid_argument) << text;
    EXPECT_EQ(display, "untouched");
  }
}

TEST(UnixTimeToDateTime, SurvivesSecondsBeyondAnyCalendar) {
  ZoneScope zone("UTC0");
  const TDateTime far = UnixTimeToDateTime(std::numeric_limits<int64_t>::max());
  EXPECT_GT(far, 1e12);
  EXPECT_LT(UnixTimeToDateTime(std::numeric_limits<int64_t>::min()), -1e12);

  // The last seconds localtime_r still takes: their year counted from 1900
  // fills an int, so the calendar year would not fit one.
  for (const int64_t seconds : {int64_t{67768036191676799}, int64_t{67768036191676799} - 86400 * 366}) {
    SCOPED_TRACE(seconds);
    EXPECT_NEAR(UnixTimeToDateTime(seconds), 25569 + static_cast<double>(seconds) / 86400, 1.0);
  }
}

TEST(TimeZoneBiasSeconds, IsTheOffsetWestOfUtc) {
  struct Case {
    const char* zone;
    int32_t bias;
  };
  const Case cases[] = {{"UTC0", 0}, {"JST-9", -32400}, {"<-03>3", 10800}, {"<+0530>-5:30", -19800}};
  for (const Case& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(TimeZoneBiasSeconds(), c.bias) << c.zone;
  }
}

}  // namespace
}  // namespace dk6
