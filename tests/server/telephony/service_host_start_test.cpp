// Start of the service host: refusals, the failed data start, the start-up
// order, the wait for a usable address.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/tables/table_classes.h"
#include "tests/server/telephony/host_fixture.h"

namespace dk6 {
namespace {

using namespace testing;

std::vector<std::string> ChannelLines(const char* prefix, const char* suffix = "") {
  std::vector<std::string> lines;
  for (int n = 0; n < 100; ++n) lines.push_back(prefix + std::to_string(n) + suffix);
  return lines;
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ServiceStartTest : public HostTest {};

TEST_F(ServiceStartTest, StopFileRefusesTheStartWithoutAnyThread) {
  for (const char* name : {"Bin/DictalonStop", "bin/DICTALONSTOP"}) {
    SCOPED_TRACE(name);
    TempFolder home;
    std::filesystem::create_directories(std::filesystem::path(home / name).parent_path());
    WriteText(home / name, "");
    DropServer();
    MakeDataModule(home.path());
    MakeServer();
    EXPECT_EQ(runtime_->Run(*server_), Outcome::Refused);
    EXPECT_TRUE(journal_.Events().empty());
    EXPECT_EQ(LogTexts(ReadText(home / "Logs/Main.log")), std::vector<std::string>{"ServiceStart"});
    EXPECT_TRUE(Contains(LogTexts(ReadText(home / "Logs/Dictalon.Err")),
                         "Found DICTALON_STOP_FILE!, Aborting ServiceStart"));
    EXPECT_FALSE(server_->ThreadsStillRunning());
    DropServer();
    dm_.reset();
  }
}

TEST_F(ServiceStartTest, DataModuleThatDidNotStartRefusesTheStart) {
  // A home below a plain file cannot be created.
  WriteText(home_ / "plain", "");
  MakeDataModule(home_ / "plain/home");
  ASSERT_FALSE(dm_->Started);
  MakeServer();
  EXPECT_EQ(runtime_->Run(*server_), Outcome::Refused);
  EXPECT_TRUE(journal_.Events().empty());
}

TEST_F(ServiceStartTest, FailedDataStartEndsTheServiceBeforeAnyThreadRuns) {
  MakeDataModule(home_.path());
  WriteText(dm_->DBDir + "/DK6.XML", "<DK6><broken");
  MakeServer();
  StartService();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(outcome_, Outcome::Ended);
  EXPECT_TRUE(server_->DataStartFailed());
  EXPECT_TRUE(server_->StartUpFailed());
  // The SIP thread is made at the start but never runs.
  EXPECT_EQ(journal_.Events(), std::vector<std::string>{"sip made"});
  EXPECT_FALSE(server_->ThreadsStillRunning());
  const std::vector<std::string> expected{"ServiceStart", "Never Stopped set to TRUE", "Dictalon Service: DataStart",
                                          "Dictalon Service: ERROR - DataStart"};
  EXPECT_EQ(MainLog(), expected);
}

TEST_F(ServiceStartTest, StartUpCreatesTheChannelsInOrderBeforeHousekeepingAndSIP) {
  MakeServer();
  StartService();
  ASSERT_TRUE(WaitForMainLog("Dictalon Service: Running"));

  const std::vector<std::string> expected = Concat({
      {"ServiceStart", "Never Stopped set to TRUE", "Dictalon Service: DataStart",
       "Dictalon Service: ResetJobStatus", "Dictalon Service: Verify Valid IP Address", "IPAddress OK [10.1.2.3]",
       "Dictalon Service: Creating VOIP Threads"},
      ChannelLines("Created Thread for Channel: "),
      {"Dictalon Service: Running"},
  });
  EXPECT_EQ(MainLog(), expected);

  const auto events = journal_.Events();
  const std::vector<std::string> made = Concat({{"sip made"}, ChannelLines("channel ", " made"), {"process made for 100"}});
  std::vector<std::string> made_seen;
  for (const auto& event : events) {
    if (event.ends_with(" made") || event.starts_with("process made")) made_seen.push_back(event);
  }
  EXPECT_EQ(made_seen, made);
  // Each thread runs only after it was made; housekeeping and SIP only after
  // every channel exists.
  for (int n = 0; n < 100; ++n) {
    const std::string name = "channel " + std::to_string(n);
    EXPECT_LT(IndexOf(events, name + " made"), IndexOf(events, name + " runs")) << name;
  }
  ASSERT_TRUE(WaitUntil([&] { return Contains(journal_.Events(), "sip runs"); }));
  const auto later = journal_.Events();
  EXPECT_LT(IndexOf(later, "channel 99 made"), IndexOf(later, "process runs"));
  EXPECT_LT(IndexOf(later, "process made for 100"), IndexOf(later, "sip runs"));

  const auto args = made_args_.Events();
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[0], home_.path());
  EXPECT_EQ(args[1], dm_->ComputerName + "|" + home_.path());
  EXPECT_EQ(server_->ChannelCount, 100);
  EXPECT_EQ(dm_->MaxChannel.load(), 99);
  {
    std::lock_guard lock(server_->SlotsLock);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(server_->ChannelThreads[static_cast<size_t>(n)], Fake("channel " + std::to_string(n)));
    EXPECT_EQ(server_->ChannelThreads[100], nullptr);
    EXPECT_EQ(server_->ProcessThread, Fake("process"));
    EXPECT_EQ(server_->SIPThread, Fake("sip"));
  }
}

TEST_F(ServiceStartTest, WithoutChannelThreadsTheCountIsStillSetAndOldRecordingsGo) {
  MakeDataModule(home_.path());
  for (const char* name : {"C0.VOX", "c7.vox", "C99.Vox", "C100.VOX", "C5.mlw"}) WriteText(dm_->CurrentDir + "/" + name, "x");
  MakeServer({.channels = false, .sip = false});
  StartService();
  ASSERT_TRUE(WaitForMainLog("Dictalon Service: Running"));

  const auto log = MainLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& t) { return t.starts_with("Created Thread"); }), 0);
  EXPECT_EQ(server_->ChannelCount, 100);
  EXPECT_EQ(dm_->MaxChannel.load(), 99);
  EXPECT_EQ(server_->RunningChannels.load(), 0);
  // Recordings of channels 0..99 only; other files stay.
  EXPECT_EQ(AllNames(dm_->CurrentDir), (std::vector<std::string>{"C100.VOX", "C5.mlw"}));

  System_Table row;
  row.OpenTable(1, dm_->DBDir);
  row.First();
  EXPECT_EQ(row.FieldByName("Channels").AsInteger(), 100);
}

struct AddressCase {
  const char* name;
  std::vector<std::string> answers;  // "throw" raises; the last answer repeats
  long waiting_lines;
  const char* ok_line;  // nullptr: none
  bool bad_error;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressWaitTest : public HostTest, public ::testing::WithParamInterface<AddressCase> {
 public:
  AddressWaitTest() : HostTest(100) {}
};

TEST_P(AddressWaitTest, WaitsUpToSixtySecondsForANonLoopbackAddress) {
  const AddressCase& c = GetParam();
  auto calls = std::make_shared<size_t>(0);
  MakeServer({.channels = false, .sip = false, .process = false}, [c, calls] {
    const std::string& answer = c.answers[std::min(*calls, c.answers.size() - 1)];
    ++*calls;
    if (answer == "throw") throw std::runtime_error("no network");
    return answer;
  });
  const int64_t before = clock_.TickMs();
  StartService();
  ASSERT_TRUE(WaitForMainLog("Dictalon Service: Running"));

  const auto log = MainLog();
  const size_t verify = IndexOf(log, "Dictalon Service: Verify Valid IP Address");
  const size_t creating = IndexOf(log, "Dictalon Service: Creating VOIP Threads");
  ASSERT_LT(verify, creating);
  std::vector<std::string> between(log.begin() + static_cast<long>(verify) + 1, log.begin() + static_cast<long>(creating));
  std::vector<std::string> expected(static_cast<size_t>(c.waiting_lines), "Waiting for Acceptable IPAddress: 127.0.0.1");
  if (c.ok_line) expected.push_back(c.ok_line);
  EXPECT_EQ(between, expected);
  EXPECT_EQ(Contains(ErrorLog(), "BAD IPAddress [127.0.0.1]"), c.bad_error);
  // One second per waiting line, through the clock.
  EXPECT_GE(clock_.TickMs() - before, c.waiting_lines * 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressWaitTest,
    ::testing::Values(AddressCase{"Loopback", {" 127.0.0.1 "}, 60, nullptr, true},
                      AddressCase{"LateAddress", {"127.0.0.1", "127.0.0.1", "192.168.1.20"}, 2, "IPAddress OK [192.168.1.20]", false},
                      AddressCase{"LookupFailsAfterALoopback", {"127.0.0.1", "throw"}, 1, nullptr, true},
                      AddressCase{"LookupFailsAtOnce", {"throw"}, 0, nullptr, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ServiceStartTest, StartUpThatBreaksOffStopsWhatAlreadyRuns) {
  MakeDataModule(home_.path());
  auto factory = Factory({});
  auto make = factory.make_channel;
  factory.make_channel = [make](int32_t n, const std::string& computer, const std::string& home) {
    if (n == 3) throw std::runtime_error("no more threads");
    return make(n, computer, home);
  };
  MakeServer(std::move(factory));
  StartService();
  ASSERT_TRUE(WaitForRunEnd());

  EXPECT_TRUE(server_->StartUpFailed());
  EXPECT_FALSE(server_->DataStartFailed());
  EXPECT_FALSE(server_->ThreadsStillRunning());
  EXPECT_TRUE(Contains(ErrorLog(), "Service Execute:no more threads"));
  const auto log = MainLog();
  for (const char* line : {"Thread for Channel 0 Stopped", "Thread for Channel 1 Stopped", "Thread for Channel 2 Stopped",
                           "Service Stopped", "Terminated"}) {
    EXPECT_TRUE(Contains(log, line)) << line;
  }
  EXPECT_FALSE(Contains(log, "Dictalon Service: Running"));
  EXPECT_FALSE(Contains(journal_.Events(), "sip runs"));
}

}  // namespace
}  // namespace dk6
