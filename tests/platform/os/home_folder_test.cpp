#include "platform/os/home_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/os/host.h"

namespace dk6::os {
namespace {

TEST(HomeFolderOfExecutable, DropsOnlyAFolderNamedBin) {
  const struct {
    const char* executable;
    const char* home;
  } cases[] = {
      {"/opt/dk6/Bin/dk6service", "/opt/dk6"},
      {"/opt/dk6/BIN/dk6service", "/opt/dk6"},
      {"/opt/Binder/dk6/bin/x", "/opt/Binder/dk6"},
      {"/opt/dk6/Binaries/x", "/opt/dk6/Binaries"},
      {"/opt/dk6/xbin/x", "/opt/dk6/xbin"},
      {"/usr/local/x", "/usr/local"},
      {"/Bin/x", "/"},
      {"/x", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(HomeFolderOfExecutable(c.executable), c.home) << c.executable;
}

// The setting from the command line beats the environment, which beats the
// executable's place.
TEST(HomeFolder, TakesTheFirstOfCommandLineEnvironmentAndExecutable) {
  ASSERT_EQ(setenv("DK6_HOME", "", 1), 0);
  EXPECT_EQ(HomeFolder(), HomeFolderOfExecutable(ExecutablePath()));
  ASSERT_EQ(setenv("DK6_HOME", "/srv/dk6-env", 1), 0);
  EXPECT_EQ(HomeFolder(), "/srv/dk6-env");
  SetHomeFolder("/srv/dk6-cmd");
  EXPECT_EQ(HomeFolder(), "/srv/dk6-cmd");
  unsetenv("DK6_HOME");
  EXPECT_EQ(HomeFolder(), "/srv/dk6-cmd");
}

}  // namespace
}  // namespace dk6::os
