// The housekeeping thread: its day work and purge rule, its passes, and its end.
#include "server/telephony/housekeeping_thread.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/tables/table_classes.h"
#include "tests/server/telephony/telephony_fixtures.h"

namespace dk6 {
namespace {

using namespace testing;

class HousekeepingTest : public ::testing::Test {
 protected:
  HousekeepingTest() : clock_(Weekday(0), 20) {}
  ~HousekeepingTest() override {
    if (process_) {
      process_->Terminate();
      process_.reset();
    }
  }

  // A data module that went through its start, as the service runs it.
  void StartDataModule(const std::string& purging_days = "None") {
    dm_ = std::make_unique<TDataModule1>(ModuleOptions(home_.path(), clock_, [] {}));
    ASSERT_TRUE(dm_->Started);
    WriteStartableConfiguration(*dm_, purging_days);
    ASSERT_TRUE(dm_->DataStart());
    dm_->MaxChannel = 99;  // as the service host sets it
    std::filesystem::create_directories(home_ / "Bin");
    process_ = std::make_unique<TDKProcess>(*dm_, clock_);
    process_->ChannelCount = 3;
    process_->SetEndNotification([this](WorkerThread&) { ended_ = true; });
  }

  std::vector<std::string> MainLog() const { return LogTexts(ReadText(home_ / "Logs/Dictalon.log")); }
  std::vector<std::string> ErrorLog() const { return LogTexts(ReadText(home_ / "Logs/Dictalon.Err")); }
  // Lines written since the mark.
  std::vector<std::string> MainLogSince(size_t mark) const {
    auto log = MainLog();
    return {log.begin() + static_cast<long>(std::min(mark, log.size())), log.end()};
  }
  bool LogHas(std::string_view text) {
    return WaitUntil([&] { return Contains(MainLog(), text); });
  }

  int32_t DToday() {
    std::lock_guard lock(dm_->StatusLock);
    return dm_->DToday;
  }

  TempFolder home_;
  PacedClock clock_;
  std::unique_ptr<TDataModule1> dm_;
  std::atomic<bool> ended_{false};
  std::unique_ptr<TDKProcess> process_;
};

TEST_F(HousekeepingTest, FirstDayChangeOnlyResetsTheDailyCounts) {
  StartDataModule("EVERYDAY");
  {
    std::lock_guard lock(dm_->StatusLock);
    dm_->DToday = 5;
  }
  process_->CheckDayChange();
  EXPECT_EQ(DToday(), 0);
  EXPECT_EQ(process_->LastDay, "Monday");
  const auto log = MainLog();
  EXPECT_TRUE(Contains(log, "CurrentDayOfWeek is Monday"));
  for (const auto& text : log) {
    EXPECT_FALSE(text.starts_with("GetPurgingDays[")) << text;
    EXPECT_FALSE(text.starts_with("Purge Program")) << text;
  }
  EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(HousekeepingTest, SameWeekdayDoesNothing) {
  StartDataModule("EVERYDAY");
  process_->CheckDayChange();
  process_->FirstPass = false;
  {
    std::lock_guard lock(dm_->StatusLock);
    dm_->DToday = 5;
  }
  const size_t mark = MainLog().size();
  clock_.SetWall(Weekday(0) + std::chrono::hours(11));  // 23:00, still Monday
  process_->CheckDayChange();
  EXPECT_TRUE(MainLogSince(mark).empty());
  EXPECT_EQ(DToday(), 5);
}

struct PurgeCase {
  const char* name;
  const char* purging_days;
  int day;  // days after Monday
  const char* main_line;   // expected in the main log; nullptr: none
  const char* error_line;  // expected as an error; nullptr: none
};
void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.name; }

class PurgeRuleTest : public HousekeepingTest, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeRuleTest, PurgeStartsOnTheConfiguredDaysAfterARealDayChange) {
  const PurgeCase& c = GetParam();
  StartDataModule(c.purging_days);
  process_->CheckDayChange();  // the start's Monday
  process_->FirstPass = false;
  const size_t mark = MainLog().size();
  clock_.SetWall(Weekday(c.day));
  process_->CheckDayChange();

  const auto log = MainLogSince(mark);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), std::string("CurrentDayOfWeek is ") + DayName(ToDateTime(Weekday(c.day))));
  EXPECT_TRUE(Contains(log, std::string("GetPurgingDays[") + c.purging_days + "]"));
  if (c.main_line) {
    EXPECT_TRUE(Contains(log, c.main_line)) << c.main_line;
  }
  const auto errors = ErrorLog();
  if (c.error_line) {
    EXPECT_EQ(errors, std::vector<std::string>{c.error_line});
  } else {
    EXPECT_TRUE(errors.empty());
  }
}

// Bin holds no purge program in these cases: a start is seen as errno 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurgeRuleTest,
    ::testing::Values(
        PurgeCase{"ListedDay", "Monday Thursday", 3, nullptr, "Started Purge Program with ErrorCode 2"},
        PurgeCase{"ListedDayOtherCase", "monday THURSDAY", 3, nullptr, "Started Purge Program with ErrorCode 2"},
        PurgeCase{"UnlistedDay", "Monday Thursday", 4, "Purge Program: Bypassed on Friday", nullptr},
        PurgeCase{"EverydayLowerCase", "everyday", 4, nullptr, "Started Purge Program with ErrorCode 2"},
        PurgeCase{"None", "None", 3, "Purge Program: Bypassed on Thursday", nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(HousekeepingTest, PurgeProgramIsStartedWithAutoAndNotWaitedFor) {
  StartDataModule("Thursday");
  const std::string marker = home_ / "purge.args";
  WriteText(home_ / "Bin/DK6Purge", "#!/bin/sh\necho \"$@\" > '" + marker + "'\n");
  ASSERT_EQ(chmod((home_ / "Bin/DK6Purge").c_str(), 0755), 0);
  process_->CheckDayChange();
  process_->FirstPass = false;
  clock_.SetWall(Weekday(3));
  process_->CheckDayChange();
  EXPECT_TRUE(Contains(MainLog(), "Started Purge Program OK on Thursday"));
  EXPECT_TRUE(ErrorLog().empty());
  ASSERT_TRUE(WaitUntil([&] { return ReadText(marker) == "/Auto\n"; }));
}

TEST_F(HousekeepingTest, PassesRunUntilTerminatedThenTheServerIsHalted) {
  StartDataModule("EVERYDAY");
  const int64_t start = clock_.TickMs();
  process_->Start();
  // A few passes of 500 ms each.
  ASSERT_TRUE(WaitUntil([&] { return clock_.TickMs() - start > 2000; }));
  process_->Terminate();
  ASSERT_TRUE(WaitUntil([&] { return ended_.load(); }));

  const auto log = MainLog();
  const size_t execute = IndexOf(log, "Process Execute");
  ASSERT_LT(execute, log.size());
  EXPECT_EQ(log[execute + 1], "Process: Channels - 3");
  EXPECT_EQ(log[execute + 2], "CurrentDayOfWeek is Monday");
  EXPECT_EQ(CountOf(log, "CurrentDayOfWeek is Monday"), 1);
  EXPECT_FALSE(Contains(log, "GetPurgingDays[EVERYDAY]"));
  const std::vector<std::string> tail(log.end() - 2, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Process Terminating", "Process Terminated"}));

  System_Table system;
  system.OpenTable(1, dm_->DBDir);
  system.First();
  EXPECT_TRUE(system.FieldByName("Status").AsString().starts_with("Halted @ ")) << system.FieldByName("Status").AsString();
  // The channels' rows were written by the passes.
  Channels_Table channels;
  channels.OpenTable(1, dm_->DBDir);
  EXPECT_EQ(channels.RecordCount(), 3);
}

TEST_F(HousekeepingTest, TerminateDuringThePaceSleepSkipsTheRestOfThePass) {
  StartDataModule();
  clock_.on_sleep = [this](int64_t ms) {
    if (ms == 500) process_->Terminate();
  };
  process_->Start();
  ASSERT_TRUE(WaitUntil([&] { return ended_.load(); }));
  clock_.on_sleep = nullptr;

  const auto log = MainLog();
  EXPECT_EQ(CountOf(log, "CurrentDayOfWeek is Monday"), 1);
  EXPECT_EQ(log.back(), "Process Terminated");
  // Neither the heartbeat nor the channels' rows of that pass were written.
  Channels_Table channels;
  channels.OpenTable(1, dm_->DBDir);
  EXPECT_EQ(channels.RecordCount(), 0);
}

}  // namespace
}  // namespace dk6
