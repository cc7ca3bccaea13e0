#include "foundation/audio/debug_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <system_error>

#include "tests/foundation/audio/home_folder_scope.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

TEST(WriteDebugLog, WritesOnlyWhenTheLogFileExists) {
  TempFolder home;
  HomeFolderScope scope(home.path());
  WriteDebugLog("nobody listens");
  EXPECT_TRUE(testing::AllNames(home.path()).empty());

  home.Write("Debug.log", "");
  WriteDebugLog("first step");
  WriteDebugLog("---------------");
  WriteDebugLog("second | step");
  const std::string log = TempFolder::Read(home / "Debug.log");
  const std::regex expected(
      R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \| first step\r\n---------------\r\n)"
      R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \| second \| step\r\n)");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST(WriteDebugLog, FindsTheLogWhateverItsCase) {
  TempFolder home;
  HomeFolderScope scope(home.path());
  home.Write("DEBUG.LOG", "");
  WriteDebugLog("-----");
  EXPECT_EQ(TempFolder::Read(home / "DEBUG.LOG"), "-----\r\n");
}

TEST(WriteDebugLog, RaisesWhenTheLogCannotBeWritten) {
  TempFolder home;
  HomeFolderScope scope(home.path());
  // A folder of that name exists, so the log is on, but cannot be appended to.
  ASSERT_EQ(::mkdir((home / "Debug.log").c_str(), 0700), 0);
  EXPECT_THROW(WriteDebugLog("x"), std::system_error);
}

}  // namespace
}  // namespace dk6
