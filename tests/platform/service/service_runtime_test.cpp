#include "platform/service/service_runtime.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/db/process_identity.h"
#include "platform/service/pid_file.h"
#include "platform/service/service_control.h"
#include "platform/service/spawn.h"
#include "tests/platform/service/runtime_fixture.h"
#include "tests/support/temp_folder.h"

namespace dk6::service {
namespace {

using Outcome = ServiceRuntime::Outcome;
using Calls = std::vector<std::string>;
using testing::RecordingService;

// True while a process waits for a flock on the folder (a "->" line of
// /proc/locks naming the folder's inode).
bool SomeoneWaitsToLock(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks{"/proc/locks"};
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() : runtime_(Options()) {}

  ServiceOptions Options() {
    ServiceOptions options;
    options.pid_file = PidFilePath(home_.path());
    options.log = [this](const std::string& line) { notes_.push_back(line); };
    return options;
  }

  bool PidFileExists() const { return access(PidFilePath(home_.path()).c_str(), F_OK) == 0; }

  dk6::testing::TempFolder home_;
  std::vector<std::string> notes_;
  ServiceRuntime runtime_;
  RecordingService service_{runtime_, PidFilePath(home_.path())};
};

TEST_F(RuntimeTest, ServesRequestsFromOtherThreadsOnTheServiceThreadInOrder) {
  const struct {
    bool accept_pause;
    const char* state_while_paused;
  } cases[] = {{false, "RUNNING"}, {true, "PAUSED"}};
  for (const auto& c : cases) {
    dk6::testing::TempFolder home;
    ServiceOptions options;
    options.pid_file = PidFilePath(home.path());
    ServiceRuntime runtime{options};
    RecordingService service{runtime, options.pid_file};
    service.pause_answer = c.accept_pause;
    std::vector<std::string> states;
    service.body = [&] {
      std::thread([&] { runtime.Post(ControlRequest::Pause); }).join();
      runtime.ProcessRequests();
      states.push_back(service.State());
      std::thread([&] { runtime.Post(ControlRequest::Continue); }).join();
      runtime.ProcessRequests();
      states.push_back(service.State());
      std::thread poster([&] { runtime.Post(ControlRequest::Stop); });
      service.Supervise();
      poster.join();
    };

    EXPECT_EQ(runtime.Run(service), Outcome::Ended);
    EXPECT_EQ(service.calls, (Calls{"ServiceStart START_PENDING", "ServiceExecute RUNNING",
                                    std::string{"ServicePause RUNNING"},
                                    std::string{"ServiceContinue "} + c.state_while_paused,
                                    "ServiceStop STOP_PENDING"}));
    EXPECT_EQ(states, (Calls{c.state_while_paused, "RUNNING"}));
    for (const auto id : service.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(runtime.Terminated());
    EXPECT_EQ(access(options.pid_file.c_str(), F_OK), -1) << "pid file left behind";
  }
}

TEST_F(RuntimeTest, StopAndShutdownAreServedOnceAndNothingAfterThem) {
  const struct {
    ControlRequest first;
    const char* handler;
  } cases[] = {{ControlRequest::Stop, "ServiceStop -"}, {ControlRequest::Shutdown, "ServiceShutdown -"}};
  for (const auto& c : cases) {
    ServiceRuntime runtime{ServiceOptions{}};
    RecordingService service{runtime, ""};
    service.body = [&] {
      runtime.Post(c.first);
      runtime.Post(ControlRequest::Stop);
      runtime.Post(ControlRequest::Shutdown);
      runtime.Post(ControlRequest::Pause);
      service.Supervise();
      runtime.Post(ControlRequest::Stop);
      runtime.ProcessRequests();
    };
    EXPECT_EQ(runtime.Run(service), Outcome::Ended);
    EXPECT_EQ(service.calls, (Calls{"ServiceStart -", "ServiceExecute -", c.handler}));
  }
}

TEST_F(RuntimeTest, ARefusedStopKeepsTheServiceRunningAndWelcomesTheNextStop) {
  service_.stop_answers = {false, true};
  std::vector<std::string> seen;
  service_.body = [&] {
    runtime_.Post(ControlRequest::Stop);
    runtime_.Post(ControlRequest::Stop);  // while the first is pending: ignored
    runtime_.ProcessRequests();
    seen.push_back(std::string{runtime_.Terminated() ? "terminated " : "running "} + service_.State());
    runtime_.Post(ControlRequest::Stop);
    runtime_.ProcessRequests();
    seen.push_back(std::string{runtime_.Terminated() ? "terminated " : "running "} + service_.State());
  };
  EXPECT_EQ(runtime_.Run(service_), Outcome::Ended);
  EXPECT_EQ(seen, (Calls{"running RUNNING", "terminated STOP_PENDING"}));
  EXPECT_EQ(service_.calls, (Calls{"ServiceStart START_PENDING", "ServiceExecute RUNNING",
                                   "ServiceStop STOP_PENDING", "ServiceStop STOP_PENDING"}));
}

TEST_F(RuntimeTest, ARefusedStartRunsNothingAndLeavesNoPidFile) {
  const struct {
    bool answer;
    bool throws;
    const char* note;
  } cases[] = {{false, false, "DK6Server start refused"}, {true, true, "ServiceStart failed: no database"}};
  for (const auto& c : cases) {
    dk6::testing::TempFolder home;
    std::vector<std::string> notes;
    ServiceOptions options;
    options.pid_file = PidFilePath(home.path());
    options.log = [&](const std::string& line) { notes.push_back(line); };
    ServiceRuntime runtime{options};
    RecordingService service{runtime, options.pid_file};
    service.start_answer = c.answer;
    service.start_throws = c.throws;

    EXPECT_EQ(runtime.Run(service), Outcome::Refused);
    EXPECT_EQ(service.calls, Calls{"ServiceStart START_PENDING"});
    EXPECT_EQ(access(options.pid_file.c_str(), F_OK), -1);
    EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end()) << c.note;
  }
}

TEST_F(RuntimeTest, ABodyThatThrowsEndsTheRunCleanly) {
  service_.body = [] { throw std::runtime_error("channel creation failed"); };
  EXPECT_EQ(runtime_.Run(service_), Outcome::Ended);
  EXPECT_FALSE(PidFileExists());
  EXPECT_NE(std::find(notes_.begin(), notes_.end(), "ServiceExecute failed: channel creation failed"), notes_.end());
}

TEST_F(RuntimeTest, AHandlerThatThrowsIsARefusal) {
  struct Throwing final : ServiceHandlers {
    ServiceRuntime& runtime;
    int stops = 0;
    std::string state_after_pause;
    std::string pid_file;
    Throwing(ServiceRuntime& r, std::string p) : runtime(r), pid_file(std::move(p)) {}
    void ServiceStart(bool&) override {}
    void ServiceExecute() override {
      runtime.Post(ControlRequest::Pause);
      runtime.ProcessRequests();
      state_after_pause = ReadPidFile(pid_file)->state;
      runtime.Post(ControlRequest::Stop);
      runtime.ProcessRequests();
      if (runtime.Terminated()) return;
      runtime.Post(ControlRequest::Stop);
      runtime.ProcessRequests();
    }
    void ServiceStop(bool&) override {
      if (++stops == 1) throw std::runtime_error("busy");
    }
    void ServicePause(bool&) override { throw std::runtime_error("cannot pause"); }
    void ServiceContinue(bool&) override {}
    void ServiceShutdown() override {}
  } service{runtime_, PidFilePath(home_.path())};

  EXPECT_EQ(runtime_.Run(service), Outcome::Ended);
  EXPECT_EQ(service.state_after_pause, "RUNNING");
  EXPECT_EQ(service.stops, 2);
  EXPECT_TRUE(runtime_.Terminated());
}

TEST_F(RuntimeTest, RequestsAreServedOnlyByTheServiceThreadInsideRun) {
  runtime_.Post(ControlRequest::Pause);
  runtime_.ProcessRequests();  // before Run: nothing to serve them with
  service_.body = [&] {
    runtime_.Post(ControlRequest::Stop);
    std::thread([&] { runtime_.ProcessRequests(); }).join();
    EXPECT_EQ(service_.calls.size(), 2u) << "served on a foreign thread";
    service_.Supervise();
  };
  EXPECT_EQ(runtime_.Run(service_), Outcome::Ended);
  EXPECT_EQ(service_.calls, (Calls{"ServiceStart START_PENDING", "ServiceExecute RUNNING", "ServicePause RUNNING",
                                   "ServiceStop STOP_PENDING"}));
  for (const auto id : service_.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(RuntimeTest, WaitForRequestWakesForAPostAndReportsAnEmptyQueue) {
  EXPECT_FALSE(runtime_.WaitForRequest(0));
  EXPECT_FALSE(runtime_.WaitForRequest(-5));
  EXPECT_FALSE(runtime_.WaitForRequest(10));

  // A post from another thread ends even an endless wait (no overflowing deadline).
  for (const int64_t ms : {int64_t{60'000}, std::numeric_limits<int64_t>::max()}) {
    ServiceRuntime runtime{ServiceOptions{}};
    std::thread poster([&] { runtime.Post(ControlRequest::Continue); });
    EXPECT_TRUE(runtime.WaitForRequest(ms)) << ms;
    poster.join();
    EXPECT_TRUE(runtime.WaitForRequest(0)) << "the request stays queued until served";
  }
}

TEST_F(RuntimeTest, ASecondDaemonOnTheSameHomeIsRefusedWithoutTouchingThePidFile) {
  pid_t other = 0;
  ASSERT_EQ(SpawnDetached("/bin/sleep", {"60"}, "", other), 0);
  const std::optional<int64_t> start = db::ProcessStartTime(other);
  ASSERT_TRUE(start);
  const std::string pid_file = PidFilePath(home_.path());
  WritePidFile(pid_file, {other, *start, kRunningWord});
  const std::string before = dk6::testing::ReadText(pid_file);

  EXPECT_EQ(runtime_.Run(service_), Outcome::Refused);
  EXPECT_TRUE(service_.calls.empty());
  EXPECT_EQ(dk6::testing::ReadText(pid_file), before);
  // The same file once its process is gone is stale: the start goes ahead.
  kill(other, SIGKILL);
  for (int i = 0; i < 100'000 && NamesLiveProcess({other, *start, kRunningWord}); ++i) usleep(1000);
  service_.body = [&] { runtime_.Post(ControlRequest::Stop); service_.Supervise(); };
  EXPECT_EQ(runtime_.Run(service_), Outcome::Ended);
  EXPECT_FALSE(PidFileExists());
}

TEST_F(RuntimeTest, TheStartChecksAndClaimsThePidFileAsOneStep) {
  // Another daemon is between its check and its claim: this start must wait
  // for it and then find its pid file, not claim the home as well.
  pid_t other = 0;
  ASSERT_EQ(SpawnDetached("/bin/sleep", {"60"}, "", other), 0);
  const std::optional<int64_t> start = db::ProcessStartTime(other);
  ASSERT_TRUE(start);
  const std::string pid_file = PidFilePath(home_.path());
  os::UniqueFd held = LockPidFileFolder(pid_file);
  ASSERT_TRUE(held.valid());

  service_.body = [] {};
  std::atomic<bool> done{false};
  Outcome outcome = Outcome::Ended;
  std::thread run([&] {
    outcome = runtime_.Run(service_);
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{60};
  while (!done && !SomeoneWaitsToLock(home_ / "Run") && std::chrono::steady_clock::now() < deadline) usleep(1000);
  WritePidFile(pid_file, {other, *start, kStartPendingWord});
  held.Reset(-1);
  run.join();
  const auto content = ReadPidFile(pid_file);
  kill(other, SIGKILL);

  EXPECT_EQ(outcome, Outcome::Refused);
  EXPECT_TRUE(service_.calls.empty());
  ASSERT_TRUE(content);
  EXPECT_EQ(content->pid, other);
}

}  // namespace
}  // namespace dk6::service
