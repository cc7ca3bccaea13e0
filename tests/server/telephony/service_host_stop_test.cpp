// Stop of the service host: the order, the bounded waits, one run of the
// sequence per service run, the other requests, and the self-stop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/telephony/host_fixture.h"

namespace dk6 {
namespace {

using namespace testing;

class ServiceStopTest : public HostTest {
 protected:
  explicit ServiceStopTest(int64_t divisor = 20) : HostTest(divisor) {}

  void StartAndWaitRunning(ThreadKinds kinds = {}) {
    MakeServer(kinds);
    StartService();
    ASSERT_TRUE(WaitForMainLog("Dictalon Service: Running"));
    ASSERT_TRUE(WaitUntil([&] {
      auto events = journal_.Events();
      return !kinds.sip || Contains(events, "sip runs");
    }));
  }
};

TEST_F(ServiceStopTest, ChannelsEndBeforeHousekeepingAndSIPAreTerminated) {
  StartAndWaitRunning();
  runtime_->Post(service::ControlRequest::Stop);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(outcome_, Outcome::Ended);
  EXPECT_FALSE(server_->ThreadsStillRunning());
  EXPECT_FALSE(server_->StartUpFailed());
  EXPECT_EQ(server_->RunningChannels.load(), 0);

  const auto log = MainLog();
  const size_t stopping_threads = IndexOf(log, "Service Stopping Threads");
  ASSERT_LT(stopping_threads, log.size());
  EXPECT_LT(IndexOf(log, "ServiceStop event"), IndexOf(log, "Service Stopping Channels"));
  EXPECT_LT(IndexOf(log, "Service Stopping Channels"), IndexOf(log, "Waiting to stop:0"));
  // Every channel's end is written once, whole, while the channels are waited for.
  for (int n = 0; n < 100; ++n) {
    const std::string line = "Thread for Channel " + std::to_string(n) + " Stopped";
    EXPECT_EQ(CountOf(log, line), 1) << line;
    EXPECT_LT(IndexOf(log, line), stopping_threads) << line;
  }
  for (const auto& text : log) EXPECT_FALSE(text.starts_with("UNSTAMPED")) << text;
  EXPECT_LT(IndexOf(log, "Terminated Process Thread"), IndexOf(log, "Process Thread Stopped"));
  EXPECT_LT(IndexOf(log, "Terminated SIP Thread"), IndexOf(log, "SIP Thread Stopped"));
  EXPECT_FALSE(Contains(log, "ServiceStop: TIMEOUT WAITING FOR THREADS"));
  EXPECT_FALSE(Contains(log, "TIMEOUT WAITING FOR Process Thread and SIP Thread to Stop"));
  const std::vector<std::string> tail(log.end() - 3, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Service Stopped", "The Service received a STOP event", "Terminated"}));

  // Reset requested before the terminate flag, on every channel, and all
  // channels ended before the housekeeping and SIP threads did.
  const auto events = journal_.Events();
  const size_t process_end = IndexOf(events, "process ends");
  const size_t sip_end = IndexOf(events, "sip ends");
  ASSERT_LT(process_end, events.size());
  ASSERT_LT(sip_end, events.size());
  for (int n = 0; n < 100; ++n) {
    const std::string name = "channel " + std::to_string(n);
    EXPECT_EQ(CountOf(events, name + " reset"), 1) << name;
    EXPECT_LT(IndexOf(events, name + " ends"), std::min(process_end, sip_end)) << name;
  }
  EXPECT_FALSE(Contains(events, "process reset"));
  EXPECT_FALSE(Contains(events, "sip reset"));
}

// Marks a thread whose log lines are slow to be written.
thread_local bool slow_log_lines = false;

TEST_F(ServiceStopTest, ChannelWaitEndsOnlyAfterTheLastChannelLineIsWritten) {
  MakeDataModule(home_.path());
  auto factory = Factory({.sip = false, .process = false});
  auto make = factory.make_channel;
  factory.make_channel = [make](int32_t n, const std::string& computer, const std::string& home) {
    auto thread = make(n, computer, home);
    if (n == 0) static_cast<FakeThread&>(*thread).body = [] { slow_log_lines = true; };
    return thread;
  };
  // Channel 0 writes its end line long after the others have ended: several
  // of the stop's one-second waits go by meanwhile.
  clock_.on_wall = [] {
    if (slow_log_lines) std::this_thread::sleep_for(400ms);
  };
  MakeServer(std::move(factory));
  StartService();
  ASSERT_TRUE(WaitForMainLog("Dictalon Service: Running"));
  runtime_->Post(service::ControlRequest::Stop);
  ASSERT_TRUE(WaitForRunEnd());

  const auto log = MainLog();
  const size_t stopping_threads = IndexOf(log, "Service Stopping Threads");
  ASSERT_LT(stopping_threads, log.size());
  EXPECT_LT(IndexOf(log, "Thread for Channel 0 Stopped"), stopping_threads);
  EXPECT_FALSE(Contains(log, "ServiceStop: TIMEOUT WAITING FOR THREADS"));
  EXPECT_EQ(server_->RunningChannels.load(), 0);
}

struct StubbornCase {
  const char* name;
  ThreadKinds kinds;
  const char* wait_line;  // prefix of the counted wait lines
  long waits;
  const char* timeout_line;
  const char* still_running;  // the fake to release afterwards
  const char* end_line;       // written once it is released
};
void PrintTo(const StubbornCase& c, std::ostream* os) { *os << c.name; }

class StubbornThreadTest : public ServiceStopTest, public ::testing::WithParamInterface<StubbornCase> {
 public:
  StubbornThreadTest() : ServiceStopTest(100) {}
};

TEST_P(StubbornThreadTest, BoundedWaitTimesOutAndTheThreadIsNeverFreedUnderIt) {
  const StubbornCase& c = GetParam();
  StartAndWaitRunning(c.kinds);
  runtime_->Post(service::ControlRequest::Stop);
  ASSERT_TRUE(WaitForRunEnd());

  const auto log = MainLog();
  const long waits = std::count_if(log.begin(), log.end(), [&](const std::string& t) { return t.starts_with(c.wait_line); });
  EXPECT_EQ(waits, c.waits);
  const size_t timeout = IndexOf(log, c.timeout_line);
  ASSERT_LT(timeout, log.size());
  EXPECT_LT(timeout, IndexOf(log, "Service Stopped"));
  EXPECT_EQ(log.back(), "Terminated");
  EXPECT_FALSE(Contains(log, c.end_line));
  // The program ends the process here without destroying anything.
  EXPECT_TRUE(server_->ThreadsStillRunning());

  Fake(c.still_running)->Release();
  ASSERT_TRUE(WaitForMainLog(c.end_line));
  EXPECT_FALSE(server_->ThreadsStillRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StubbornThreadTest,
    ::testing::Values(StubbornCase{"Channel", {.stubborn_channel = 7}, "Waiting to stop:", 36,
                                   "ServiceStop: TIMEOUT WAITING FOR THREADS", "channel 7", "Thread for Channel 7 Stopped"},
                      StubbornCase{"SIP", {.channels = false, .stubborn_sip = true},
                                   "Waiting for Process Thread and SIP Thread  to stop:", 31,
                                   "TIMEOUT WAITING FOR Process Thread and SIP Thread to Stop", "sip", "SIP Thread Stopped"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ServiceStopTest, StopSequenceRunsOncePerRunWhicheverRequestComesFirst) {
  for (auto first : {service::ControlRequest::Stop, service::ControlRequest::Shutdown}) {
    const bool stop_first = first == service::ControlRequest::Stop;
    SCOPED_TRACE(stop_first ? "stop first" : "shutdown first");
    TempFolder home;
    DropServer();
    NewRuntime();
    MakeDataModule(home.path());
    MakeServer({.channels = false});
    StartService();
    EXPECT_TRUE(WaitUntil([&] { return Contains(LogTexts(ReadText(home / "Logs/Main.log")), "Dictalon Service: Running"); }));
    runtime_->Post(first);
    ASSERT_TRUE(WaitForRunEnd());
    // The other request arrives late, straight at the handler.
    bool stopped = false;
    if (stop_first) {
      server_->ServiceShutdown();
    } else {
      server_->ServiceStop(stopped);
      EXPECT_TRUE(stopped);
    }
    const auto log = LogTexts(ReadText(home / "Logs/Main.log"));
    EXPECT_EQ(CountOf(log, "Service Stopping Channels"), 1);
    EXPECT_EQ(CountOf(log, "Service Stopped"), 1);
    EXPECT_EQ(CountOf(log, "ServiceStop event"), 1);
    EXPECT_EQ(CountOf(log, "ServiceShutdown event"), 1);
    EXPECT_LT(IndexOf(log, stop_first ? "ServiceStop event" : "ServiceShutdown event"),
              IndexOf(log, "Service Stopping Channels"));
    EXPECT_EQ(log.back(), stop_first ? "ServiceShutdown event" : "ServiceStop event");
    DropServer();
    dm_.reset();
  }
}

TEST_F(ServiceStopTest, PauseIsRefusedAndContinueAccepted) {
  StartAndWaitRunning({.channels = false});
  bool paused = true;
  server_->ServicePause(paused);
  EXPECT_FALSE(paused);
  bool continued = false;
  server_->ServiceContinue(continued);
  EXPECT_TRUE(continued);
  // Through the runtime the service just goes on running.
  runtime_->Post(service::ControlRequest::Pause);
  runtime_->Post(service::ControlRequest::Continue);
  EXPECT_FALSE(WaitUntil([&] { return run_ended_.load(); }, 200ms));
  runtime_->Post(service::ControlRequest::Stop);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(CountOf(MainLog(), "Service Stopping Channels"), 1);
}

TEST_F(ServiceStopTest, ThreadUnknownToTheServiceIsLoggedAndChangesNothing) {
  StartAndWaitRunning({.sip = false});
  FakeThread stranger("stranger", journal_);
  server_->ThreadTerminated(stranger);
  EXPECT_TRUE(Contains(MainLog(), "UNKNOWN Thread Stopped"));
  EXPECT_EQ(server_->RunningChannels.load(), 100);
  runtime_->Post(service::ControlRequest::Stop);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(server_->RunningChannels.load(), 0);
}

TEST_F(ServiceStopTest, StopAskedForByAWorkerThreadStopsTheService) {
  MakeDataModule(home_.path());
  auto factory = Factory({.channels = false, .sip = false});
  auto make = factory.make_process;
  factory.make_process = [this, make](int32_t count) {
    auto thread = make(count);
    // As a fatal error does: only queues the request, then waits to be told to end.
    static_cast<FakeThread&>(*thread).body = [this] { dm_->StopService(); };
    return thread;
  };
  MakeServer(std::move(factory));
  StartService();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(outcome_, Outcome::Ended);
  EXPECT_FALSE(server_->ThreadsStillRunning());
  const auto log = MainLog();
  EXPECT_TRUE(Contains(log, "ServiceStop event"));
  EXPECT_LT(IndexOf(log, "Terminated Process Thread"), IndexOf(log, "Process Thread Stopped"));
  EXPECT_EQ(log.back(), "Terminated");
}

}  // namespace
}  // namespace dk6
