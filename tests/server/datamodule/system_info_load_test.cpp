// Loading the configuration, publishing it whole, and the reload the console
// asks for through the system row.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "foundation/util/files.h"
#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::DataModuleTest;
using testing::HasLine;

constexpr const char* kGoodKeyMap = "<COMMANDS>\r\n<MATRIX>\r\n<KEY>1</KEY>\r\n</MATRIX>\r\n</COMMANDS>\r\n";

class SystemInfoTest : public DataModuleTest {
 protected:
  std::string ConfigFile() const { return dm_->DBDir + "/DK6.XML"; }

  std::string LastError() {
    std::lock_guard lock(dm().ErrorTextLock);
    return dm().LastErrorText;
  }
  int32_t Errors() {
    std::lock_guard lock(dm().ErrorTextLock);
    return dm().ErrorCount;
  }
  std::string ConfigText() {
    std::lock_guard lock(dm().StatusLock);
    return dm().ConfigText;
  }
  std::string KeyMapText() {
    std::lock_guard lock(dm().StatusLock);
    return dm().FuncXrefText;
  }

  // A new file content with a modification time that surely differs.
  void WriteKeyMap(const std::string& text, int seconds_later) {
    const std::string file = home_.Write("DB/FuncXref.xml", text);
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds(seconds_later));
  }
};

TEST_F(SystemInfoTest, LoadPublishesTheModelAndTheTextTheChannelsCompare) {
  auto config = Config();
  config->MAX_FATAL_ERRORS = 3;
  config->JOB_DELETE_DAYS = 365;
  config->DELETE_JOB_RECORDS = true;
  config->Partitions[4].InUse = true;
  config->Partitions[4].USE_MPI = true;
  config->Partitions[5].CREATE_DCF = true;  // not in use: does not count
  SaveConfig(*config);
  home_.Write("SYSLOCKFILE", "saved by the console");

  ASSERT_TRUE(dm().UpdateSystemInfo());
  auto system = dm().System();
  ASSERT_TRUE(system);
  EXPECT_EQ(system->JOB_DELETE_DAYS, 365);
  EXPECT_EQ(ConfigText(), ReadTextFileJoined(ConfigFile()));
  EXPECT_FALSE(ConfigText().empty());
  {
    std::lock_guard lock(dm().StatusLock);
    EXPECT_EQ(dm().MaxFatalErrors, 3);
  }
  EXPECT_TRUE(dm().CreateMPI);
  EXPECT_FALSE(dm().CreateDCFs);
  EXPECT_EQ(testing::ReadText(Home("Public/Shared/Dkln.XML")), testing::ReadText(ConfigFile()));
  EXPECT_FALSE(Exists("SYSLOCKFILE"));
  EXPECT_EQ(Errors(), 0);

  const std::string log = Log("Dictalon.log");
  for (const std::string& line :
       {std::string("Loading Dictalon.XML"), std::string("UpdateSystemInfo - DeleteJobRecords: TRUE"),
        std::string("UpdateSystemInfo - JobTableDeleteDays: 365"), std::string("UpdateSystemInfo - MaxFatalErrors: 3"),
        std::string("This is not a Slave Dictalon"), std::string("CreateMPI: TRUE"), std::string("CreateDCFs: FALSE "),
        "UpdateSystemInfo:Copy File From:" + dm().DBDir + "/DK6.XML To:" + Home("Public/Shared/Dkln.XML")}) {
    EXPECT_TRUE(HasLine(log, line)) << line;
  }
  // The shared copy leaves no temporary file behind for a slave to find.
  EXPECT_EQ(testing::AllNames(Home("Public/Shared")), std::vector<std::string>{"Dkln.XML"});
}

TEST_F(SystemInfoTest, MasterAndSlaveTogetherRunAsAMaster) {
  struct Case {
    bool master, slave;
    bool slave_after;
    bool error;
    std::string line;
  };
  const Case cases[] = {
      {true, true, false, true, "This is not a Slave Dictalon"},
      {false, true, true, false, "This is Slave Dictalon - Master Path:/srv/master"},
      {true, false, false, false, "This is not a Slave Dictalon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.master) + std::to_string(c.slave));
    auto config = Config();
    config->MASTER_DICTALON = c.master;
    config->SLAVE_DICTALON = c.slave;
    config->MASTER_PATH = "/srv/master";
    SaveConfig(*config);
    const int32_t errors_before = Errors();
    const std::string log_before = Log("Dictalon.log");

    ASSERT_TRUE(dm().UpdateSystemInfo());
    EXPECT_EQ(dm().System()->SLAVE_DICTALON, c.slave_after);
    EXPECT_EQ(dm().System()->MASTER_DICTALON, c.master);
    EXPECT_EQ(Errors() - errors_before, c.error ? 1 : 0);
    if (c.error) {
      EXPECT_EQ(LastError(), "This Dictalon is setup for Both Master & Slave!");
    }
    EXPECT_TRUE(HasLine(Log("Dictalon.log").substr(log_before.size()), c.line));
  }
  // Only the model in memory changes; the file keeps what the console saved.
  auto config = Config();
  config->MASTER_DICTALON = config->SLAVE_DICTALON = true;
  SaveConfig(*config);
  ASSERT_TRUE(dm().UpdateSystemInfo());
  std::string text, status;
  EXPECT_TRUE(LoadSystemFile(ConfigFile(), text, status)->SLAVE_DICTALON);
}

TEST_F(SystemInfoTest, ABrokenFileKeepsThePreviousConfigurationWhole) {
  auto config = Config();
  config->MAX_FATAL_ERRORS = 4;
  config->Partitions[1].InUse = true;
  config->Partitions[1].USE_MPI = true;
  SaveConfig(*config);
  ASSERT_TRUE(dm().UpdateSystemInfo());
  const auto before = dm().System();
  const std::string text_before = ConfigText();
  const std::string shared_before = testing::ReadText(Home("Public/Shared/Dkln.XML"));

  struct Case {
    const char* name;
    const char* content;  // null: no file at all
  };
  const Case cases[] = {
      {"not XML", "this is no configuration"},
      {"wrong root", "<OTHER><SYSTEM></SYSTEM></OTHER>"},
      {"missing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ConfigFile());
    if (c.content) home_.Write("DB/DK6.XML", c.content);
    home_.Write("SysLockFile", "");

    EXPECT_FALSE(dm().UpdateSystemInfo());
    EXPECT_EQ(dm().System(), before);
    EXPECT_EQ(ConfigText(), text_before);
    EXPECT_TRUE(dm().CreateMPI);
    {
      std::lock_guard lock(dm().StatusLock);
      EXPECT_EQ(dm().MaxFatalErrors, 4);
    }
    EXPECT_EQ(LastError().rfind("Unable to load Dictalon.XML:", 0), 0u) << LastError();
    // The console is not told that a configuration was taken.
    EXPECT_TRUE(Exists("SysLockFile"));
    EXPECT_EQ(testing::ReadText(Home("Public/Shared/Dkln.XML")), shared_before);
  }
}

class SystemUpdatesTest : public SystemInfoTest {
 protected:
  SystemUpdatesTest() {
    OpenSystemTable();
    SaveConfig(*Config());
    WriteKeyMap(kGoodKeyMap, 0);
    // As start-up leaves things.
    EXPECT_TRUE(dm().UpdateSystemInfo());
    dm().FuncXrefAge = FileAgeStamp(Home("DB/FuncXref.xml"));
    std::lock_guard lock(dm().StatusLock);
    dm().FuncXrefText = ReadTextFileJoined(Home("DB/FuncXref.xml"));
  }
};

TEST_F(SystemUpdatesTest, ReloadsOnlyWhenTheConsoleRaisedRefCount) {
  dm().CheckForSystemUpdates();  // no row yet: nothing to compare
  auto model = dm().System();
  EXPECT_EQ(model, dm().System());

  dm().BumpRefCount();
  dm().CheckForSystemUpdates();  // RefCount 2 differs from the start's -1
  EXPECT_NE(dm().System(), model);
  EXPECT_EQ(dm().LastRefCount, 2);
  model = dm().System();

  dm().CheckForSystemUpdates();
  EXPECT_EQ(dm().System(), model);
  EXPECT_EQ(dm().LastRefCount, 2);
}

TEST_F(SystemUpdatesTest, KeyMapIsReloadedOnlyTogetherWithTheConfiguration) {
  dm().BumpRefCount();
  dm().CheckForSystemUpdates();
  const std::string original = KeyMapText();
  EXPECT_FALSE(HasLine(Log("Dictalon.log"), "ReLoading:" + Home("DB/FuncXref.xml")));

  // Changed key map, RefCount unchanged: not taken.
  const std::string changed = "<COMMANDS><MATRIX><KEY>2</KEY></MATRIX></COMMANDS>";
  WriteKeyMap(changed, 10);
  dm().CheckForSystemUpdates();
  EXPECT_EQ(KeyMapText(), original);

  // With a raised RefCount: taken.
  dm().BumpRefCount();
  dm().CheckForSystemUpdates();
  EXPECT_EQ(KeyMapText(), changed);
  EXPECT_TRUE(HasLine(Log("Dictalon.log"), "ReLoading:" + Home("DB/FuncXref.xml")));

  // A key map that fails its check is reported and the old one stays.
  WriteKeyMap("<KEYS><MATRIX></MATRIX></KEYS>", 20);
  dm().BumpRefCount();
  dm().CheckForSystemUpdates();
  EXPECT_EQ(KeyMapText(), changed);
  EXPECT_EQ(LastError(), "Unable to Load FuncXref:Missing COMMANDS Tag");
}

TEST_F(SystemUpdatesTest, KeyMapNameIsFoundInAnyCase) {
  std::filesystem::remove(Home("DB/FuncXref.xml"));
  const std::string upper = home_.Write("DB/FUNCXREF.XML", "<COMMANDS><MATRIX>3</MATRIX></COMMANDS>");
  dm().BumpRefCount();
  dm().CheckForSystemUpdates();
  EXPECT_EQ(KeyMapText(), "<COMMANDS><MATRIX>3</MATRIX></COMMANDS>");
  EXPECT_TRUE(HasLine(Log("Dictalon.log"), "ReLoading:" + upper));
}

TEST_F(SystemInfoTest, CheckForSystemUpdatesWithoutTheTableRecordsTheError) {
  dm().CheckForSystemUpdates();
  EXPECT_EQ(LastError().rfind("CheckForSystemUpdates:", 0), 0u) << LastError();
}

}  // namespace
}  // namespace dk6
