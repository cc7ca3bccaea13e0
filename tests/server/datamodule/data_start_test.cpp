// Creation and start of the data module on a temporary home folder: the
// folder tree, the tables, the command-table check, the disk check and the
// seed of the job numbers.
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/config/system_model.h"
#include "foundation/tables/table_classes.h"
#include "server/datamodule/data_module.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::ReadText;
using testing::TempFolder;

constexpr const char* kCommands =
    "<COMMANDS>\r\n<MATRIX>\r\n<TYPE>DICTATE</TYPE>\r\n<NAME>Standard</NAME>\r\n"
    "<COMMAND><DIGIT>1</DIGIT><FUNCTION>D_PLAY</FUNCTION></COMMAND>\r\n</MATRIX>\r\n</COMMANDS>\r\n";

class DataStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_ / "DB");
    TSystem defaults;
    defaults.SaveWithBackup(home_ / "Backup", home_ / "DB", "DK6.XML");
    home_.Write("DB/FuncXref.xml", kCommands);
  }

  std::unique_ptr<TDataModule1> Create() {
    TDataModule1::Options options;
    options.home = home_.path();
    options.program_file = "/opt/dk6/Bin/dk6service";
    options.clock = &clock_;
    options.free_disk_bytes = [this](const std::string&) { return std::optional<uint64_t>(free_mb_ << 20); };
    return std::make_unique<TDataModule1>(options);
  }

  void SetSystemLastJob(int32_t last) {
    System_Table system;
    system.OpenTable(1, home_ / "DB");
    system.Append();
    system.FieldByName("LastJob").SetAsInteger(last);
    system.Post();
  }

  void AddJobRow(int32_t job, const char* status = "W") {
    Jobs_Table jobs;
    jobs.OpenTable(1, home_ / "DB");
    jobs.Append();
    jobs.FieldByName("job").SetAsInteger(job);
    jobs.FieldByName("status").SetAsString(status);
    jobs.Post();
  }

  std::string Errors() { return ReadText(home_ / "Logs/Dictalon.Err"); }
  std::string MainLog() { return ReadText(home_ / "Logs/Dictalon.log"); }

  TempFolder home_;
  os::ManualClock clock_;
  uint64_t free_mb_ = 50'000;
};

TEST_F(DataStartTest, CreationLaysOutTheHomeFolderAndChannelStatus) {
  auto dm = Create();
  ASSERT_TRUE(dm->Started);
  for (const char* folder : {"DB", "Current", "Jobs", "Prompts", "Logs", "Archive", "Changes", "Authors",
                             "Public/Requests", "Public/Returns", "Public/AuthorImport/Done",
                             "Public/WorktypeImport/Done", "Public/Shared", "InComplete", "Backup"})
    EXPECT_TRUE(std::filesystem::is_directory(home_ / folder)) << folder;
  EXPECT_EQ(std::filesystem::current_path(), home_.path());
  std::string log = MainLog();
  for (const char* line : {"Creating DataModule", "Application Path:", "Database Path:", "Backup Path:",
                           "ComputerName:", "Ads Server type: REMOTE", "Created directory - "})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(dm->ServerType, 1);
  for (const auto& entry : dm->ChannelStatusTable) {
    EXPECT_EQ(entry.Text, "Disabled");
    EXPECT_EQ(entry.Status, 0);
  }
}

TEST_F(DataStartTest, UseLocalDBSelectsTheLocalServerType) {
  home_.Write("uselocaldb", "");
  auto dm = Create();
  EXPECT_EQ(dm->ServerType, 0);
  EXPECT_NE(MainLog().find("Ads Server type: LOCAL"), std::string::npos);
}

TEST_F(DataStartTest, FreshInstallationStartsAt1100WithTablesAndConfiguration) {
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart()) << Errors();
  EXPECT_EQ(dm->NextJobNumber, 1100);
  for (const char* table : {"DK6JOBS", "DK6CHAN", "DK6AUTHORS", "DK6SYSTEM", "DK6MP", "DK6USER"})
    EXPECT_TRUE(std::filesystem::exists(home_ / ("DB/" + std::string(table) + ".sqlite"))) << table;
  EXPECT_FALSE(dm->ConfigText.empty());
  EXPECT_EQ(dm->FuncXrefText.find("\r"), std::string::npos);  // lines joined without their ends
  EXPECT_NE(dm->FuncXrefText.find("<NAME>Standard</NAME>"), std::string::npos);
  EXPECT_TRUE(dm->System()->Loaded);
  EXPECT_FALSE(dm->LowDiskSpace);
  EXPECT_EQ(Errors(), "");
  std::string log = MainLog();
  for (const char* line : {"DataStart: Enter", "Opening SystemTable", "Opening PatientsNF Table", "VerifyFuncXref:OK",
                           "Disk Space - Available: 50000 MB", "DataStart: Last Job - System Table:0",
                           "DataStart: Last Job - Job Table:0", "DataStart: Last Job - CurrentPath:0",
                           "DataStart: Last Job - Jobs Dir:0", "DataStart: Last Job - Archive Dir:0",
                           "DataStart: Increased Job Number to1100",
                           "DeleteRequests: Deleted 0 Files From:"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

struct SeedCase {
  int32_t system_last, db_last;
  const char* file;  // a job file below the home folder, or null
  int32_t expected;
  const char* error;  // the error line expected, or null
};

class SeedTest : public DataStartTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SeedTest, TakesTheHighestSourceAndReportsEachThatRanAhead) {
  const SeedCase& c = GetParam();
  if (c.system_last) SetSystemLastJob(c.system_last);
  if (c.db_last) AddJobRow(c.db_last);
  if (c.file) home_.Write(c.file, "RIFF");
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart()) << Errors();
  EXPECT_EQ(dm->NextJobNumber, c.expected);
  if (c.error) {
    EXPECT_NE(Errors().find(c.error), std::string::npos) << Errors();
  } else {
    EXPECT_EQ(Errors(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SeedTest,
    ::testing::Values(
        SeedCase{5000, 4000, "Jobs/J6000.wav", 6100, "ERROR: DataStart: Last Job  <  Last Job - Jobs Dir"},
        SeedCase{0, 4000, nullptr, 4100, "ERROR: DataStart: Last Job System Table < Last Job DB"},
        SeedCase{3000, 0, "Current/j3500.WAV", 3600, "ERROR: DataStart: Last Job  < Last Job - CurrentPath"},
        // Archived files count too, so new numbers never collide with them.
        SeedCase{2000, 2000, "Archive/J9000.wav", 9100, "ERROR: DataStart: Last Job  <  Last Job - Archive Dir"},
        SeedCase{500, 0, nullptr, 1100, nullptr}));

TEST_F(DataStartTest, SeedThatWouldOverflowFailsTheStart) {
  SetSystemLastJob(99'999'999);
  auto dm = Create();
  {
    std::lock_guard lock(dm->StatusLock);
    dm->NextJobNumber = std::numeric_limits<int32_t>::max() - 50;
  }
  EXPECT_FALSE(dm->DataStart());
  EXPECT_NE(Errors().find("DataStart:"), std::string::npos);
}

TEST_F(DataStartTest, CommandTableWithTheWrongRootFailsTheStart) {
  home_.Write("DB/FuncXref.xml", "<KEYS><MATRIX></MATRIX></KEYS>");
  auto dm = Create();
  EXPECT_FALSE(dm->DataStart());
  EXPECT_NE(Errors().find("Verify FuncXref Failed:Missing COMMANDS Tag"), std::string::npos) << Errors();
}

TEST_F(DataStartTest, DamagedConfigurationFailsTheStart) {
  home_.Write("DB/DK6.XML", "<DICTALON><SYSTEM>");
  auto dm = Create();
  EXPECT_FALSE(dm->DataStart());
  EXPECT_NE(Errors().find("Unable to load Dictalon.XML:"), std::string::npos) << Errors();
}

TEST_F(DataStartTest, LowDiskSpaceIsReportedButTheStartGoesOn) {
  free_mb_ = 900;
  auto dm = Create();
  EXPECT_TRUE(dm->DataStart());
  EXPECT_TRUE(dm->LowDiskSpace);
  EXPECT_NE(Errors().find("Out of Disk Space - Available: 900 MB + Required:1000 MB"), std::string::npos);
}

TEST_F(DataStartTest, LeftOverRequestFilesAreDeleted) {
  for (int i = 0; i < 3; ++i) home_.Write("Public/Requests/R" + std::to_string(i) + ".REQUEST", "x");
  home_.Write("Public/Requests/R9.response", "keep");
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart());
  EXPECT_EQ(testing::AllNames(home_ / "Public/Requests"), std::vector<std::string>{"R9.response"});
  EXPECT_NE(MainLog().find("DeleteRequests: Deleted 3 Files From:"), std::string::npos);
}

TEST_F(DataStartTest, MoreThanFiftyOneRequestFilesStopTheCleanUpWithAnError) {
  for (int i = 0; i < 60; ++i) home_.Write("Public/Requests/R" + std::to_string(i) + ".request", "x");
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart());
  EXPECT_EQ(testing::AllNames(home_ / "Public/Requests").size(), 9u);
  EXPECT_NE(Errors().find("File Delete Count Exceeded"), std::string::npos);
}

TEST_F(DataStartTest, InProgressJobsBecomeUnsignedWithAMemoLine) {
  AddJobRow(2001, "I");
  AddJobRow(2002, "W");
  AddJobRow(2003, "I");
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart());
  dm->ResetJobStatus();
  Jobs_Table jobs;
  jobs.OpenTable(1, home_ / "DB");
  std::string statuses;
  for (jobs.First(); !jobs.Eof(); jobs.Next()) {
    statuses += jobs.FieldByName("status").AsString();
    if (jobs.FieldByName("job").AsInteger() == 2003) {
      EXPECT_NE(jobs.FieldByName("m1").AsString().find("Server: Reset Job In Progress :2003 Set Status to: U"),
                std::string::npos);
    }
  }
  EXPECT_EQ(statuses, "UWU");
  EXPECT_NE(ReadText(home_ / "Logs/Warning.log").find("ResetJobStatus: Found In Progress Job# 2001"),
            std::string::npos);
}


TEST_F(DataStartTest, DestroyClosesAndLogs) {
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart());
  dm->FatalStop = true;
  dm.reset();
  std::string log = MainLog();
  EXPECT_NE(log.find("DataModuleDestroy - START"), std::string::npos);
  EXPECT_NE(log.find("DataModuleDestroy - DONE"), std::string::npos);
  EXPECT_NE(Errors().find("Max Fatal Errors Exceeded: Reboot Server!!!"), std::string::npos);
}

TEST_F(DataStartTest, ExceptionsNoStepCaughtReachTheExceptionLog) {
  auto dm = Create();
  ASSERT_TRUE(dm->DataStart());
  dm->LogException("caught by its owner");
  EXPECT_DEATH(std::thread([] { throw std::runtime_error("nobody caught this"); }).join(), "");
  std::string log = ReadText(home_ / "Logs/Exception.log");
  EXPECT_NE(log.find(":caught by its owner\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(":nobody caught this\r\n"), std::string::npos) << log;
  EXPECT_EQ(Errors(), "");  // not counted as an error
}

}  // namespace
}  // namespace dk6
