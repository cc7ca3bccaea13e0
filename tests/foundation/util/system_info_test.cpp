#include "foundation/util/system_info.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/util/date_time.h"
#include "platform/os/host.h"

namespace dk6 {
namespace {

TEST(SystemInfo, ComputerNameAndAddress) {
  std::string name = GetComputerNameStr();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find(' '), std::string::npos);
  EXPECT_EQ(name.find('.'), std::string::npos);
  std::string ip = GetLocalIP();
  EXPECT_EQ(ip.rfind("127.", 0) == 0, ip == "127.0.0.1") << "never 127.0.1.1 or another loopback alias";
}

TEST(SystemInfo, FileVersionOfOurOwnProgramOnly) {
  EXPECT_EQ(GetFileVersionText(os::ExecutablePath()), DK6_TEST_VERSION_TEXT);
  EXPECT_EQ(GetFileVersionText("/bin/sh"), "0.0.0.0");
  EXPECT_EQ(GetFileVersionText("/no/such/file"), "0.0.0.0");
}

TEST(SystemInfo, DayOfWeekNameIsEnglish) { EXPECT_EQ(DayOfWeekName(), DayName(Now())); }

TEST(SystemInfo, UncServer) {
  EXPECT_EQ(GetUNCServer("\\\\server\\share\\dir"), "\\\\server");
  EXPECT_EQ(GetUNCServer("//server/share/dir"), "//server");
  EXPECT_EQ(GetUNCServer("C:\\DK6\\Bin"), "") << "a drive that is no network drive";
  EXPECT_EQ(GetUNCServer("relative/path"), "");
  EXPECT_EQ(GetUNCServer("/proc/self"), "") << "a local file system";
  EXPECT_EQ(GetDriveRemoteName("/proc/self"), "");
  EXPECT_EQ(GetDriveRemoteName("C:\\DK6"), "");
}

}  // namespace
}  // namespace dk6
