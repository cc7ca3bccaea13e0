// Error and warning accounting: the error limit, the fatal-error stop and the
// folder check used at creation.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::DataModuleTest;
using testing::HasLine;

constexpr const char* kLimitText = "ERROR LIMIT EXCEEDED! - ERROR LOGGING DISABLE";

struct LimitCase {
  int32_t count_before;
  bool result;
  int32_t count_after;
  bool becomes_last_text;  // else the limit text, or the old text when dropped
  bool written;
};

TEST_F(DataModuleTest, ErrorsAreCountedUpToTheLimitAndThenDropped) {
  const LimitCase cases[] = {
      {9'998, true, 9'999, true, true},     // the 9,999th
      {9'999, true, 10'000, true, true},    // the 10,000th
      {10'000, true, 10'001, false, true},  // the 10,001st: written, limit text shown
      {10'001, false, 10'001, false, false},  // the 10,002nd: no trace
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.count_before);
    const std::string text = "Error number " + std::to_string(c.count_before + 1);
    {
      std::lock_guard lock(dm().ErrorTextLock);
      dm().ErrorCount = c.count_before;
      dm().LastErrorText = "before";
    }
    EXPECT_EQ(dm().AddError(text), c.result);
    {
      std::lock_guard lock(dm().ErrorTextLock);
      EXPECT_EQ(dm().ErrorCount, c.count_after);
      const std::string expected_last = c.becomes_last_text ? text : (c.written ? kLimitText : "before");
      EXPECT_EQ(dm().LastErrorText, expected_last);
    }
    EXPECT_EQ(HasLine(Log("Dictalon.Err"), text), c.written);
    EXPECT_EQ(HasLine(Log("Dictalon.log"), text), c.written);
  }
}

TEST_F(DataModuleTest, WarningsHaveNoLimit) {
  {
    std::lock_guard lock(dm().ErrorTextLock);
    dm().ErrorCount = 10'001;
  }
  EXPECT_FALSE(dm().AddError("dropped"));
  EXPECT_TRUE(dm().AddWarning("still counted"));
  std::lock_guard lock(dm().ErrorTextLock);
  EXPECT_EQ(dm().WarningCount, 1);
  EXPECT_EQ(dm().LastWarningText, "still counted");
  EXPECT_EQ(dm().LastWarningTime.size(), 19u);
  EXPECT_TRUE(HasLine(Log("Warning.log"), "still counted"));
  EXPECT_TRUE(HasLine(Log("Dictalon.log"), "still counted"));
  EXPECT_FALSE(HasLine(Log("Dictalon.Err"), "still counted"));
}

TEST_F(DataModuleTest, FatalErrorsStopTheServiceOnceFromAWorkerThread) {
  auto config = Config();
  config->MAX_FATAL_ERRORS = 3;
  SaveConfig(*config);
  ASSERT_TRUE(dm().UpdateSystemInfo());
  // A stop that logs and touches the status would deadlock if FatalError
  // still held a lock of its own while asking.
  on_stop_ = [this] {
    dm().ForceStatusUpdate();
    dm().AddWarning("stop requested");
  };
  const std::thread::id caller = [this] {
    std::thread::id id;
    std::thread worker([&] {
      id = std::this_thread::get_id();
      for (int i = 1; i <= 4; ++i) dm().FatalError("No audio " + std::to_string(i));
    });
    worker.join();
    return id;
  }();
  EXPECT_EQ(StopThreads(), std::vector<std::thread::id>{caller});
  EXPECT_TRUE(dm().FatalStop);
  EXPECT_TRUE(HasLine(Log("Dictalon.Err"), "Fatal Error: No audio 3"));

  dm().ResetDailyCounts();
  {
    std::lock_guard lock(dm().StatusLock);
    EXPECT_EQ(dm().FatalErrorCount, 0);
  }
  EXPECT_TRUE(dm().FatalStop);
  for (int i = 0; i < 3; ++i) dm().FatalError("after the day change");
  EXPECT_EQ(StopThreads().size(), 1u);
}

TEST_F(DataModuleTest, FatalErrorsRacingAtTheLimitAskForOneStop) {
  {
    std::lock_guard lock(dm().StatusLock);
    dm().MaxFatalErrors = 3;
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < 5; ++i) dm().FatalError("channel halted");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(StopThreads().size(), 1u);
  std::lock_guard lock(dm().StatusLock);
  EXPECT_EQ(dm().FatalErrorCount, 40);
}

TEST_F(DataModuleTest, CheckDirectoryCreatesOneLevelOnly) {
  struct Case {
    std::string folder;
    bool result;
    std::string line;  // added to the main log; empty: nothing written
    bool is_error;     // the line is also an error
  };
  const std::string fresh = Home("Fresh");
  const std::string orphan = Home("Missing/Child");
  const Case cases[] = {
      {fresh, true, "Created directory - " + fresh, false},
      {fresh, true, "", false},  // exists now
      {orphan, false, "Could Not Create Directory -" + orphan, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string main_before = Log("Dictalon.log");
    const std::string errors_before = Log("Dictalon.Err");
    EXPECT_EQ(dm().CheckDirectory(c.folder), c.result);
    EXPECT_EQ(std::filesystem::is_directory(c.folder), c.result);
    const std::string main_added = Log("Dictalon.log").substr(main_before.size());
    const std::string errors_added = Log("Dictalon.Err").substr(errors_before.size());
    if (c.line.empty()) {
      EXPECT_EQ(main_added, "");
    } else {
      EXPECT_TRUE(HasLine(main_added, c.line)) << main_added;
    }
    if (c.is_error) {
      EXPECT_TRUE(HasLine(errors_added, c.line)) << errors_added;
    } else {
      EXPECT_EQ(errors_added, "");
    }
  }
  EXPECT_FALSE(Exists("Missing"));
}

TEST_F(DataModuleTest, CheckDirectoryErrMessageReportsOnlyWhenAsked) {
  const std::string orphan = Home("Missing/Child");
  EXPECT_FALSE(dm().CheckDirectoryErrMessage(orphan, false));
  EXPECT_EQ(Log("Dictalon.Err"), "");
  EXPECT_FALSE(dm().CheckDirectoryErrMessage(orphan, true));
  EXPECT_TRUE(HasLine(Log("Dictalon.Err"), "Could Not Create Directory -" + orphan));
}

}  // namespace
}  // namespace dk6
