#include "platform/service/spawn.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dk6::service {
namespace {

TEST(RunCommand, CapturesBothStreamsAndTheExitCode) {
  const struct {
    std::vector<std::string> argv;
    int error;
    int exit_code;
    const char* output;
  } cases[] = {
      {{"sh", "-c", "echo out; echo err >&2; exit 3"}, 0, 3, "out\nerr\n"},
      {{"sh", "-c", "read line; echo \"[$line]\""}, 0, 0, "[]\n"},  // stdin is empty, not the caller's
      {{"sh", "-c", "kill -TERM $$"}, 0, 128 + 15, ""},
      {{"dk6-no-such-program"}, ENOENT, 0, ""},
      {{}, EINVAL, 0, ""},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunCommand(c.argv);
    const std::string what = c.argv.empty() ? "(none)" : c.argv.back();
    EXPECT_EQ(result.error, c.error) << what;
    EXPECT_EQ(result.exit_code, c.exit_code) << what;
    EXPECT_EQ(result.output, c.output) << what;
  }
}

TEST(RunCommand, ReadsOutputLargerThanThePipe) {
  const CommandResult result = RunCommand({"sh", "-c", "head -c 300000 /dev/zero"});
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.output.size(), 300000u);
}

}  // namespace
}  // namespace dk6::service
