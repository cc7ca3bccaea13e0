#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/db/process_identity.h"
#include "platform/service/pid_file.h"
#include "platform/service/service_control.h"
#include "platform/service/spawn.h"
#include "tests/support/temp_folder.h"

namespace dk6::service {
namespace {

using namespace std::chrono_literals;
using dk6::testing::ReadText;
using dk6::testing::TempFolder;
using Lines = std::vector<std::string>;

// Polls until the condition holds; the deadline is generous for sanitizer
// builds on a busy machine and is never reached when things work.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::string rest = text;
  for (size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1)) {
    lines.push_back(rest.substr(0, end));
  }
  return lines;
}

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The process's signals pending for the whole process (not yet read).
std::string SharedPendingSignals(pid_t pid) {
  std::ifstream status{"/proc/" + std::to_string(pid) + "/status"};
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("ShdPnd:")) return line.substr(7);
  }
  return "";
}

class DaemonTest : public ::testing::Test {
 protected:
  ~DaemonTest() override {
    // A daemon left by a failed test must not outlive it.
    std::remove((home_ / "hold-start").c_str());
    std::remove((home_ / "hold-stop").c_str());
    if (const auto content = ReadPidFile(pid_file_);
        content && content->pid != getpid() && NamesLiveProcess(*content)) {
      kill(static_cast<pid_t>(content->pid), SIGKILL);
    }
  }

  ServiceState State() {
    ServiceState state = ServiceState::Other;
    EXPECT_EQ(control_->Query(state), kOk);
    return state;
  }
  bool Reaches(ServiceState state) {
    return Eventually([&] { return State() == state; });
  }
  pid_t DaemonPid() {
    const auto content = ReadPidFile(pid_file_);
    return content ? static_cast<pid_t>(content->pid) : 0;
  }
  Lines Calls() { return SplitLines(ReadText(home_ / "calls.log")); }
  // Waits until the daemon has written its last line and been reaped.
  bool Ends(pid_t pid) {
    return Eventually([&] {
      const Lines calls = Calls();
      return !calls.empty() && calls.back().starts_with("Run ended") && Gone(pid);
    });
  }

  TempFolder home_;
  std::string pid_file_ = PidFilePath(home_.path());
  std::unique_ptr<ServiceControl> control_ = MakePidFileServiceControl(home_.path(), DK6_SERVICE_TEST_DAEMON);
};

TEST_F(DaemonTest, StartsDetachedPassesThroughTheStatesAndStops) {
  home_.Write("hold-start", "");
  ASSERT_EQ(control_->Start(), kOk);
  ASSERT_TRUE(Reaches(ServiceState::StartPending));
  EXPECT_EQ(control_->Start(), kServiceAlreadyRunning);

  const pid_t pid = DaemonPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(getsid(pid), pid) << "the daemon leads a session of its own";
  for (const int fd : {0, 1, 2}) {
    const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
    EXPECT_EQ(target, "/dev/null") << "fd " << fd;
  }

  std::remove((home_ / "hold-start").c_str());
  ASSERT_TRUE(Reaches(ServiceState::Running));
  EXPECT_EQ(control_->Stop(), kOk);
  ASSERT_TRUE(Reaches(ServiceState::Stopped));
  ASSERT_TRUE(Ends(pid)) << "no zombie left behind";
  EXPECT_EQ(Calls(), (Lines{"ServiceStart", "ServiceExecute", "ServiceStop", "Run ended: Ended"}));
  EXPECT_EQ(access(pid_file_.c_str(), F_OK), -1);
  EXPECT_EQ(control_->Stop(), kServiceNotActive);
}

TEST_F(DaemonTest, EachStopSignalIsServedByItsHandler) {
  const struct {
    int signal;
    const char* handler;
  } cases[] = {{SIGTERM, "ServiceStop"}, {SIGINT, "ServiceStop"}, {SIGPWR, "ServiceShutdown"}};
  for (const auto& c : cases) {
    std::remove((home_ / "calls.log").c_str());
    ASSERT_EQ(control_->Start(), kOk);
    ASSERT_TRUE(Reaches(ServiceState::Running)) << c.handler;
    const pid_t pid = DaemonPid();
    ASSERT_EQ(kill(pid, c.signal), 0);
    ASSERT_TRUE(Ends(pid)) << c.handler;
    EXPECT_EQ(Calls(), (Lines{"ServiceStart", "ServiceExecute", c.handler, "Run ended: Ended"})) << c.signal;
    EXPECT_EQ(State(), ServiceState::Stopped);
  }
}

TEST_F(DaemonTest, ASecondSigtermDuringTheStopDoesNothing) {
  home_.Write("hold-stop", "");
  ASSERT_EQ(control_->Start(), kOk);
  ASSERT_TRUE(Reaches(ServiceState::Running));
  const pid_t pid = DaemonPid();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(Reaches(ServiceState::StopPending));
  EXPECT_EQ(control_->Stop(), kOk);  // the console's stop sends the same signal again
  ASSERT_TRUE(Eventually([&] { return SharedPendingSignals(pid).find_first_not_of("\t 0") == std::string::npos; }))
      << "the second signal was not taken";

  std::remove((home_ / "hold-stop").c_str());
  ASSERT_TRUE(Ends(pid));
  EXPECT_EQ(Calls(), (Lines{"ServiceStart", "ServiceExecute", "ServiceStop", "Run ended: Ended"}));
}

TEST_F(DaemonTest, ARefusedStartLeavesNoPidFile) {
  home_.Write("refuse-start", "");
  home_.Write("hold-start", "");
  ASSERT_EQ(control_->Start(), kOk);
  ASSERT_TRUE(Reaches(ServiceState::StartPending));
  const pid_t pid = DaemonPid();
  std::remove((home_ / "hold-start").c_str());
  ASSERT_TRUE(Ends(pid));
  EXPECT_EQ(Calls(), (Lines{"ServiceStart", "Run ended: Refused"}));
  EXPECT_EQ(access(pid_file_.c_str(), F_OK), -1);
  EXPECT_EQ(State(), ServiceState::Stopped);
}

TEST_F(DaemonTest, StartReportsAProgramThatCannotRun) {
  const std::string not_executable = home_.Write("Bin/plain.txt", "#!/bin/sh\n");
  ASSERT_EQ(chmod(not_executable.c_str(), 0644), 0);
  const struct {
    std::string program;
    int code;
  } cases[] = {
      {home_ / "Bin/dk6service", kServiceDoesNotExist},
      {home_ / "Bin", kServiceDoesNotExist},
      {not_executable, kAccessDenied},  // even for root: no execute bit at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakePidFileServiceControl(home_.path(), c.program)->Start(), c.code) << c.program;
  }
}

// Pid files built by hand; this test process plays the live daemon.
TEST_F(DaemonTest, StalePidFilesReadAsStoppedAndAreNeverSignalled) {
  const db::ProcessIdentity self = db::CurrentProcess();
  pid_t dead = 0;
  ASSERT_EQ(SpawnDetached("/bin/true", {}, "", dead), 0);
  ASSERT_TRUE(Eventually([&] { return Gone(dead); }));

  const struct {
    std::string text;
    ServiceState state;
  } cases[] = {
      {"", ServiceState::Stopped},  // no file
      {"garbage\n", ServiceState::Stopped},
      {std::to_string(dead) + "\n1\nRUNNING\n", ServiceState::Stopped},
      {std::to_string(self.pid) + "\n" + std::to_string(self.start + 1) + "\nRUNNING\n", ServiceState::Stopped},
      {FormatPidFile({self.pid, self.start, kStartPendingWord}), ServiceState::StartPending},
      {FormatPidFile({self.pid, self.start, kRunningWord}), ServiceState::Running},
      {FormatPidFile({self.pid, self.start, kStopPendingWord}), ServiceState::StopPending},
      {FormatPidFile({self.pid, self.start, kPausedWord}), ServiceState::Other},
  };
  for (const auto& c : cases) {
    std::remove(pid_file_.c_str());
    if (!c.text.empty()) home_.Write("Run/DK6Server.pid", c.text);
    EXPECT_EQ(State(), c.state) << c.text;
    if (c.state == ServiceState::Stopped) {
      // Reaching this line at all means no signal was sent to this process.
      EXPECT_EQ(control_->Stop(), kServiceNotActive) << c.text;
    } else {
      EXPECT_EQ(control_->Start(), kServiceAlreadyRunning) << c.text;
    }
  }
  EXPECT_EQ(access((home_ / "calls.log").c_str(), F_OK), -1) << "a daemon was started";
}

}  // namespace
}  // namespace dk6::service
