// Change records: names, the one line, created once, and the error texts.
#include "foundation/global/change_records.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::AllNames;
using testing::TempFolder;

const std::regex kRecordLine{R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\r\n)"};

TEST(ChangeRecords, EachKindGetsItsNameAndOneTimeLine) {
  TempFolder home;
  std::string result;
  CreateChangeRecord(home.path() + "/", 1234, result);  // a trailing separator is no matter
  EXPECT_EQ(result, "OK");
  CreatePatientChangeRecord(home.path(), "PAT-1", 7, result);
  EXPECT_EQ(result, "OK");
  CreatePatientChangeRecord(home.path(), "PAT-1", 12, result);
  EXPECT_EQ(result, "OK");
  CreateOrderNoChangeRecord(home.path(), "ORD 9", 0, result);
  EXPECT_EQ(result, "OK");
  CreateOrderNoChangeRecord(home.path(), "ORD 9", 123, result);
  EXPECT_EQ(result, "OK");

  const std::vector<std::string> expected = {"1234.chg", "N00_ORD 9.cmp", "N123_ORD 9.cmp", "P07_PAT-1.cmp",
                                             "P12_PAT-1.cmp"};
  ASSERT_EQ(AllNames(home / "Changes"), expected);
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::regex_match(TempFolder::Read(home / "Changes/" + name), kRecordLine));
  }
}

TEST(ChangeRecords, AnExistingRecordIsLeftAsItIs) {
  TempFolder home;
  const std::string first_change = "01/02/2018 03:04:05\r\n";
  const std::string job = home.Write("Changes/55.chg", first_change);
  const std::string patient = home.Write("Changes/P03_K1.cmp", first_change);
  const std::string order = home.Write("Changes/N03_O1.cmp", first_change);

  std::string result;
  CreateChangeRecord(home.path(), 55, result);
  EXPECT_EQ(result, "OK");
  CreatePatientChangeRecord(home.path(), "K1", 3, result);
  EXPECT_EQ(result, "OK");
  CreateOrderNoChangeRecord(home.path(), "O1", 3, result);
  EXPECT_EQ(result, "OK");
  for (const std::string& file : {job, patient, order}) EXPECT_EQ(TempFolder::Read(file), first_change) << file;
}

TEST(ChangeRecords, ManyWritersAtOnceLeaveOneRecordWithOneLine) {
  TempFolder home;
  std::vector<std::string> results(8);
  std::vector<std::thread> writers;
  for (std::string& result : results)
    writers.emplace_back([&home, &result] { CreateChangeRecord(home.path(), 77, result); });
  for (std::thread& writer : writers) writer.join();
  for (const std::string& result : results) EXPECT_EQ(result, "OK");
  EXPECT_TRUE(std::regex_match(TempFolder::Read(home / "Changes/77.chg"), kRecordLine));
}

// Makes every write of this process to a file fail (EFBIG) while it lives.
class NoRoomForWrites {
 public:
  NoRoomForWrites() {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit none = old_limit_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomForWrites() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  NoRoomForWrites(const NoRoomForWrites&) = delete;
  NoRoomForWrites& operator=(const NoRoomForWrites&) = delete;

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(ChangeRecords, ARecordWhoseLineCannotBeWrittenStillMarksTheChange) {
  TempFolder home;
  std::string result;
  {
    const NoRoomForWrites no_room;
    CreateChangeRecord(home.path(), 8, result);
  }
  EXPECT_EQ(result.rfind("CreateChangeRecord Error:Cannot write ", 0), 0u) << result;
  // A writer that finds the record takes the change as recorded, so the
  // record must not vanish.
  EXPECT_EQ(AllNames(home / "Changes"), std::vector<std::string>{"8.chg"});
  CreateChangeRecord(home.path(), 8, result);
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(AllNames(home / "Changes"), std::vector<std::string>{"8.chg"});
}

TEST(ChangeRecords, OutsideKeysCannotLeaveTheChangesFolder) {
  TempFolder home;
  std::string result;
  CreatePatientChangeRecord(home.path(), "../../etc/x", 1, result);
  EXPECT_EQ(result, "OK");
  CreateOrderNoChangeRecord(home.path(), "a\\b\r\n", 1, result);
  EXPECT_EQ(result, "OK");
  CreatePatientChangeRecord(home.path(), "..", 2, result);
  EXPECT_EQ(result, "OK");

  EXPECT_EQ(AllNames(home.path()), std::vector<std::string>{"Changes"});
  EXPECT_EQ(AllNames(home / "Changes"),
            (std::vector<std::string>{"N01_a_b__.cmp", "P01_.._.._etc_x.cmp", "P02___.cmp"}));
}

TEST(ChangeRecords, ErrorsAreReportedInTheResultWithTheRoutinesName) {
  TempFolder home;
  home.Write("Changes", "a file where the folder should be");
  std::string result;
  CreateChangeRecord(home.path(), 1, result);
  EXPECT_EQ(result, "CreateChangeRecord Error: Could not create directory for Change Record");
  CreatePatientChangeRecord(home.path(), "K", 1, result);
  EXPECT_EQ(result, "CreatePatientChangeRecord Error: Could not create directory for Change Record");
  CreateOrderNoChangeRecord(home.path(), "O", 1, result);
  EXPECT_EQ(result, "CreateOrderNoChangeRecord Error: Could not create directory for Change Record");

  // A name the file system refuses: the error's own message follows directly.
  TempFolder other;
  const std::string long_key(300, 'K');
  CreatePatientChangeRecord(other.path(), long_key, 1, result);
  EXPECT_EQ(result.rfind("CreatePatientChangeRecord Error:Cannot create ", 0), 0u) << result;
  CreateOrderNoChangeRecord(other.path(), long_key, 1, result);
  EXPECT_EQ(result.rfind("CreateOrderNoChangeRecord Error:Cannot create ", 0), 0u) << result;
  EXPECT_EQ(AllNames(other / "Changes"), std::vector<std::string>{});
}

}  // namespace
}  // namespace dk6
