// The job counters, the SIP texts and the daily reset.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::DataModuleTest;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Counter {
  const char* name;
  void (TDataModule1::*count)();
  int32_t TDataModule1::*total;
  int32_t TDataModule1::*today;
};

const Counter kCounters[] = {
    {"dictated", &TDataModule1::CountDictJob, &TDataModule1::DictJobs, &TDataModule1::DToday},
    {"transcribed", &TDataModule1::CountTranJob, &TDataModule1::TranJobs, &TDataModule1::TToday},
    {"imported", &TDataModule1::CountImportJob, &TDataModule1::ImportJobs, &TDataModule1::IToday},
    {"exported", &TDataModule1::CountExportJob, &TDataModule1::ExportJobs, &TDataModule1::EToday},
};

TEST_F(DataModuleTest, CountersAddToTotalAndTodayAndStopAtTheLargestValue) {
  for (const Counter& c : kCounters) {
    SCOPED_TRACE(c.name);
    struct Case {
      int32_t total, today;
      int32_t total_after, today_after;
      bool forced;
    };
    const Case cases[] = {
        {0, 0, 1, 1, true},
        {kMax - 1, 7, kMax, 8, true},
        {kMax, 7, kMax, 7, false},  // stays, and the rest of the call is skipped
    };
    for (const Case& k : cases) {
      {
        std::lock_guard lock(dm().StatusLock);
        dm().*c.total = k.total;
        dm().*c.today = k.today;
        dm().LastWrittenActiveCount = 5;
      }
      (dm().*c.count)();
      std::lock_guard lock(dm().StatusLock);
      EXPECT_EQ(dm().*c.total, k.total_after);
      EXPECT_EQ(dm().*c.today, k.today_after);
      EXPECT_EQ(dm().LastWrittenActiveCount == -1, k.forced);
    }
  }
}

TEST_F(DataModuleTest, CountersFromManyThreadsLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < 1000; ++i) {
        dm().CountTranJob();
        dm().SetSIPStatus(i % 10, "state " + std::to_string(i));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::lock_guard lock(dm().StatusLock);
  EXPECT_EQ(dm().TranJobs, 8000);
  EXPECT_EQ(dm().TToday, 8000);
}

TEST_F(DataModuleTest, SIPStatusTakesAccountsZeroToNineOnly) {
  struct Case {
    int account;
    bool stored;
  };
  const Case cases[] = {{0, true}, {9, true}, {10, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    {
      std::lock_guard lock(dm().StatusLock);
      dm().LastWrittenActiveCount = 5;
    }
    const std::string text = "Registered " + std::to_string(c.account);
    dm().SetSIPStatus(c.account, text);
    std::lock_guard lock(dm().StatusLock);
    EXPECT_EQ(dm().LastWrittenActiveCount == -1, c.stored);
    int found = 0;
    for (const std::string& status : dm().SIPStatus) found += status == text ? 1 : 0;
    EXPECT_EQ(found, c.stored ? 1 : 0);
  }
}

TEST_F(DataModuleTest, DailyResetClearsTodayAndFatalCountsOnly) {
  {
    std::lock_guard lock(dm().StatusLock);
    dm().DictJobs = dm().TranJobs = dm().ImportJobs = dm().ExportJobs = 50;
    dm().DToday = dm().TToday = dm().IToday = dm().EToday = 5;
    dm().FatalErrorCount = 2;
    dm().LastWrittenActiveCount = 3;
  }
  dm().FatalStop = true;
  dm().ResetDailyCounts();
  std::lock_guard lock(dm().StatusLock);
  for (const Counter& c : kCounters) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dm().*c.total, 50);
    EXPECT_EQ(dm().*c.today, 0);
  }
  EXPECT_EQ(dm().FatalErrorCount, 0);
  EXPECT_EQ(dm().LastWrittenActiveCount, -1);
  EXPECT_TRUE(dm().FatalStop);
}

}  // namespace
}  // namespace dk6
