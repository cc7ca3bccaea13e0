#include "platform/os/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <thread>
#include <utility>

#include "tests/support/temp_folder.h"

namespace dk6::os {
namespace {

using namespace std::chrono_literals;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

ProcessResult RunShell(const std::string& script, const std::string& folder = "", bool wait = true) {
  return StartProcess("/bin/sh", {"-c", script}, folder, wait);
}

TEST(StartProcess, ReportsExitCodesAndSignals) {
  const struct {
    const char* script;
    int exit_code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  };
  for (const auto& c : cases) {
    const ProcessResult result = RunShell(c.script);
    EXPECT_EQ(result.error, 0) << c.script;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.script;
  }
}

TEST(StartProcess, RunsInTheWorkingFolder) {
  TempFolder folder;
  ASSERT_EQ(RunShell("pwd > out.txt", folder.path()).exit_code, 0);
  EXPECT_EQ(ReadText(folder / "out.txt"), folder.path() + "\n");
}

TEST(StartProcess, ReportsWhatCannotBeStartedAsAnError) {
  TempFolder folder;
  const std::string script = folder / "script.sh";
  WriteText(script, "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(script.c_str(), 0644), 0);

  EXPECT_EQ(StartProcess(folder / "missing", {}, "", true).error, ENOENT);
  EXPECT_EQ(StartProcess(script, {}, "", true).error, EACCES);
  EXPECT_EQ(StartProcess(folder.path(), {}, "", true).error, EACCES);
  EXPECT_EQ(StartProcess("/bin/sh", {"-c", "exit 0"}, folder / "missing", true).error, ENOENT);
  EXPECT_EQ(StartProcess(folder / "missing", {}, "", false).error, ENOENT);

  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  EXPECT_EQ(StartProcess(script, {}, "", true).error, 0);
}

// A relative program names a file of the caller's folder, not of the
// child's working folder.
TEST(StartProcess, FindsARelativeProgramFromTheCallersFolder) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "Bin").c_str(), 0777), 0);
  for (const auto& [name, text] : {std::pair{"tool.sh", "exit 4"}, std::pair{"Bin/tool.sh", "exit 5"}}) {
    WriteText(folder / name, std::string{"#!/bin/sh\n"} + text + "\n");
    ASSERT_EQ(chmod((folder / name).c_str(), 0755), 0);
  }
  const int caller_folder = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  const ProcessResult result = StartProcess("tool.sh", {}, folder / "Bin", true);
  ASSERT_EQ(fchdir(caller_folder), 0);
  close(caller_folder);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.exit_code, 4);
}

TEST(StartProcess, PassesNoDescriptorButTheStandardOnes) {
  const int plain = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(plain, 0);
  const int high = dup2(plain, 77);
  ASSERT_EQ(high, 77);
  const std::string script = "test -e /proc/self/fd/2 || exit 1; test -e /proc/self/fd/" + std::to_string(plain) +
                             " && exit 2; test -e /proc/self/fd/77 && exit 3; exit 0";
  const ProcessResult result = RunShell(script);
  close(plain);
  close(high);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.exit_code, 0);
}

// "Z" while the process is a zombie; "" once it has been reaped.
std::string StateOf(int pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? "" : stat.substr(paren + 2, 1);
}

// True once the process is no child of ours any more: gone, or its number
// already taken by some other process (busy machines reuse pids quickly).
bool NotOurChild(int pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return true;
  int ppid = 0;
  char state = 0;
  if (std::sscanf(stat.c_str() + paren + 1, " %c %d", &state, &ppid) != 2) return true;
  return ppid != getpid();
}

// Generous: under a loaded machine a child may take seconds to run.
template <typename Predicate>
bool PollFor(Predicate done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

TEST(StartProcess, ReapsAChildThatIsNotWaitedFor) {
  TempFolder folder;
  const ProcessResult result = RunShell("echo $$ > pid.tmp && mv pid.tmp pid.txt", folder.path(), false);
  ASSERT_EQ(result.error, 0);
  ASSERT_TRUE(PollFor([&] { return !ReadText(folder / "pid.txt").empty(); }));
  const int pid = std::stoi(ReadText(folder / "pid.txt"));
  EXPECT_TRUE(PollFor([&] { return NotOurChild(pid); })) << "state " << StateOf(pid);
}

// Background reaping must not take the status of a child somebody waits for.
TEST(StartProcess, WaitingCallersKeepTheirStatusWhileOthersAreReaped) {
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(RunShell("exit 0", "", false).error, 0);
    const ProcessResult result = RunShell("exit 7");
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.exit_code, 7);
  }
}

TEST(SplitCommandLine, SplitsAtBlanksAndGroupsQuotedText) {
  using Args = std::vector<std::string>;
  const struct {
    const char* params;
    Args args;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"/Auto", {"/Auto"}},
      {"  a  b\tc\r\n", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y z", {"xa by", "z"}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"unclosed text", {"unclosed text"}},
      {"C:\\dir\\ \"D:\\x y\\\"", {"C:\\dir\\", "D:\\x y\\"}},  // backslashes are plain characters
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.params), c.args) << c.params;
}

}  // namespace
}  // namespace dk6::os
