// The logged copy: replaced targets, no half-written files, and where the
// success and failure lines go.
#include <gtest/gtest.h>

#include <string>

#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::AllNames;
using testing::DataModuleTest;
using testing::HasLine;

TEST_F(DataModuleTest, CopyReplacesTheTargetAndLogsWhereTheCallerBelongs) {
  struct Case {
    std::string caller;
    bool log_success;
    const char* log;  // null: no line anywhere
  };
  const Case cases[] = {
      {"ProcessChanges", true, "jobs.log"},
      {"UpdateSystemInfo", true, "Dictalon.log"},
      {"Quiet", false, nullptr},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    const std::string content = "content " + std::to_string(++round);
    const std::string source = home_.Write("Changes/source.txt", content);
    const std::string target = home_.Write("Public/Shared/target.txt", "old and longer content");
    const std::string main_before = Log("Dictalon.log");
    const std::string jobs_before = Log("jobs.log");

    dm().CopyFileLogged(source, target, c.log_success, c.caller);
    EXPECT_EQ(testing::ReadText(target), content);
    EXPECT_EQ(AllNames(Home("Public/Shared")), std::vector<std::string>{"target.txt"});
    const std::string line = c.caller + ":Copy File From:" + source + " To:" + target;
    EXPECT_EQ(HasLine(Log("jobs.log").substr(jobs_before.size()), line), c.log && std::string(c.log) == "jobs.log");
    EXPECT_EQ(HasLine(Log("Dictalon.log").substr(main_before.size()), line),
              c.log && std::string(c.log) == "Dictalon.log");
  }
  std::lock_guard lock(dm().ErrorTextLock);
  EXPECT_EQ(dm().ErrorCount, 0);
}

TEST_F(DataModuleTest, CopyFindsAnExistingTargetInAnyCase) {
  const std::string source = home_.Write("DB/DK6.XML", "<DICTALON/>");
  home_.Write("Public/Shared/DKLN.XML", "old");
  dm().CopyFileLogged(dm().DBDir + "/dk6.xml", Home("Public/Shared/Dkln.XML"), false, "UpdateSystemInfo");
  EXPECT_EQ(AllNames(Home("Public/Shared")), std::vector<std::string>{"DKLN.XML"});
  EXPECT_EQ(testing::ReadText(Home("Public/Shared/DKLN.XML")), "<DICTALON/>");
}

TEST_F(DataModuleTest, FailedCopyIsRecordedWithTheSystemErrorCode) {
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    int code;
  };
  const std::string present = home_.Write("Changes/present.txt", "x");
  const Case cases[] = {
      {"missing source", Home("Changes/absent.txt"), Home("Public/Shared/t.txt"), ENOENT},
      {"missing folder", present, Home("NoSuchFolder/t.txt"), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm().CopyFileLogged(c.source, c.target, true, "ProcessChanges");
    const std::string expected = "ProcessChanges:Cound not Copy File From:" + c.source + " To " + c.target +
                                 " Error: " + std::to_string(c.code);
    {
      std::lock_guard lock(dm().ErrorTextLock);
      EXPECT_EQ(dm().LastErrorText, expected);
    }
    EXPECT_TRUE(HasLine(Log("Dictalon.Err"), expected));
    EXPECT_FALSE(Exists("Public/Shared/t.txt"));
  }
  EXPECT_EQ(Log("jobs.log"), "");
}

}  // namespace
}  // namespace dk6
