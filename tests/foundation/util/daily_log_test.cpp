#include "foundation/util/daily_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/util/date_time.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

std::string TodaysFile(const std::string& folder, int type) {
  DateTimeParts p = DecodeDateTime(Now());
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d.%d", p.year % 100, p.month, p.day, type);
  return folder + "/" + name;
}

class DailyLogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLogDir(dir_ / "Logs"); }
  void TearDown() override { SetLogDir(""); }
  TempFolder dir_;
};

TEST_F(DailyLogTest, WritesOneCaretLineToTheFileOfTheDayAndType) {
  ASSERT_TRUE(WriteDailyLog("ADS", "/home/DB/DK6JOBS", "Restructured\rnow", 7));
  ASSERT_TRUE(WriteDailyLog("B", "", "", 2));
  std::string line = TempFolder::Read(TodaysFile(dir_ / "Logs", 1));
  ASSERT_GT(line.size(), 21u);
  EXPECT_EQ(line[2], '/');
  EXPECT_EQ(line[10], '^');
  EXPECT_EQ(line[13], ':');
  EXPECT_EQ(line[19], '^');
  EXPECT_EQ(line.substr(20), "foundation_util_tests^ADS^/home/DB/DK6JOBS^Restructured now\r\n");
  EXPECT_NE(TempFolder::Read(TodaysFile(dir_ / "Logs", 2)).find("^B^^\r\n"), std::string::npos);
}

TEST_F(DailyLogTest, AFailedWriteIsReportedNotRaised) {
  std::string blocker = dir_.Write("not-a-folder", "");
  SetLogDir(blocker + "/Logs");
  EXPECT_FALSE(WriteDailyLog("ADS", "x", "y", 1));
}

TEST(DailyLog, DefaultsToTheHomeFoldersLogs) {
  SetLogDir("");
  EXPECT_EQ(std::filesystem::path(LogDir()).filename(), "Logs");
}

}  // namespace
}  // namespace dk6
