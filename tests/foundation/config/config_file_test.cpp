// DK6.XML and DK6.INI on disk: full round trips, the dated backup pair,
// atomic replacement, case-insensitive names and loading into a fresh model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/config/system_model.h"
#include "tests/foundation/config/config_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

const TDateTime kSaveTime = EncodeDateTime({2018, 5, 4, 15, 30, 12, 0});

// A home folder with its DB folder; the backup folder is created by the save.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(home / "DB"); }

  TempFolder home;
};

// Every kind of record, with fewer partitions, work types and ports than
// the full model, for tests that save and load many times.
std::unique_ptr<TSystem> MediumSystem() {
  auto system = testing::FullSystem();
  for (int p = 21; p <= kMaxPartition; ++p) system->Partitions[p] = PartRecord{};
  for (int w = 31; w <= kMaxWorkType; ++w) system->WorkTypes[w] = WorkRecord{};
  for (size_t n = 10; n < kPortSlots; ++n) system->Ports[n] = PortRec{};
  return system;
}

std::string Joined(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

TEST_F(ConfigFile, AConfigurationAtEveryLimitSavesAndLoadsAgain) {
  auto saved = testing::FullSystem();
  saved->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);

  for (std::string file : {home / "DB/DK6.XML", home / "Backup/C20180504_153012.XML"}) {
    std::string text;
    std::string status;
    std::unique_ptr<TSystem> loaded = LoadSystemFile(file, text, status);
    ASSERT_TRUE(loaded) << file << ": " << status;
    EXPECT_TRUE(loaded->Loaded);
    EXPECT_EQ(loaded->FileName, file);
    EXPECT_EQ(text, Joined(TempFolder::Read(file)));
    testing::ExpectSameConfiguration(*loaded, *saved);
  }
}

TEST_F(ConfigFile, ASaveWritesBothFilesAndTheirDatedCopies) {
  auto system = MediumSystem();
  system->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);

  EXPECT_EQ(testing::AllNames(home / "Backup"),
            (std::vector<std::string>{"C20180504_153012.INI", "C20180504_153012.XML"}));
  EXPECT_EQ(testing::AllNames(home / "DB"), (std::vector<std::string>{"DK6.INI", "DK6.XML"}));
  EXPECT_EQ(TempFolder::Read(home / "Backup/C20180504_153012.XML"), TempFolder::Read(home / "DB/DK6.XML"));
  EXPECT_EQ(TempFolder::Read(home / "Backup/C20180504_153012.INI"), TempFolder::Read(home / "DB/DK6.INI"));
  EXPECT_NE(TempFolder::Read(home / "DB/DK6.XML").find("<TIMESTAMP>05/04/2018 15:30:12</TIMESTAMP>\r\n"),
            std::string::npos);
  EXPECT_EQ(system->TIMESTAMP, "05/04/2018 15:30:12");
  // The owner must not mistake its own save for somebody else's change.
  EXPECT_EQ(system->FileAge, FileAgeStamp(home / "DB/DK6.XML"));
  EXPECT_GT(system->FileAge, 0);
}

TEST_F(ConfigFile, ASaveThatCannotWriteRaisesAndLeavesNoTemporaryFile) {
  std::filesystem::create_directories(home / "DB/DK6.XML");  // a folder where the file should go
  auto system = std::make_unique<TSystem>();
  EXPECT_THROW(system->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime), std::system_error);
  EXPECT_EQ(testing::AllNames(home / "DB"), std::vector<std::string>{"DK6.XML"});
}

// Readers (the server's reload, the channels' INI read) run while the console
// saves: they must always find a whole file, never a missing or partial one.
TEST_F(ConfigFile, ReadersNeverSeeAMissingOrPartialFileDuringSaves) {
  auto first = std::make_unique<TSystem>();
  testing::FillPartition(first->Partitions[1], 1);
  auto second = MediumSystem();
  second->NETWORK_BACKUP_PATH = "/mnt/other";

  std::string first_xml, second_xml;
  first->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);
  std::string first_ini = TempFolder::Read(home / "DB/DK6.INI");
  first_xml = TempFolder::Read(home / "DB/DK6.XML");
  second->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);
  std::string second_ini = TempFolder::Read(home / "DB/DK6.INI");
  second_xml = TempFolder::Read(home / "DB/DK6.XML");
  ASSERT_NE(first_xml, second_xml);
  ASSERT_NE(first_ini, second_ini);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> bad_reads{0};
  std::thread reader([&] {
    while (!done || reads < 20) {
      std::string xml = TempFolder::Read(home / "DB/DK6.XML");
      std::string ini = TempFolder::Read(home / "DB/DK6.INI");
      if ((xml != first_xml && xml != second_xml) || (ini != first_ini && ini != second_ini)) ++bad_reads;
      ++reads;
    }
  });
  for (int i = 0; i < 20; ++i) {
    TSystem& model = i % 2 == 0 ? *first : *second;
    model.SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads";
}

TEST_F(ConfigFile, ExistingFilesAreFoundAndKeptWhateverTheirCase) {
  std::filesystem::remove(home / "DB");
  home.Write("db/dk6.xml", "old");
  home.Write("db/dk6.ini", "[main]\r\nsip_port=1\r\n");
  auto system = std::make_unique<TSystem>();
  system->SIP_PORT = 5080;
  system->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);

  EXPECT_EQ(testing::AllNames(home.path()), (std::vector<std::string>{"Backup", "db"}));
  EXPECT_EQ(testing::AllNames(home / "db"), (std::vector<std::string>{"dk6.ini", "dk6.xml"}));
  auto loaded = std::make_unique<TSystem>();
  std::string text;
  ASSERT_TRUE(loaded->ReadXMLFile(home / "DB/DK6.XML", text)) << loaded->StatusText;
  EXPECT_EQ(loaded->SIP_PORT, 5080);
  EXPECT_TRUE(TempFolder::Read(home / "db/dk6.ini").starts_with("[main]\r\nSIP_PORT=5080\r\nGT_LOG_LEVEL=4\r\n"));
}

TEST_F(ConfigFile, ValuesSpreadOverSeveralLinesLoseTheirLineBreaks) {
  std::string file = home.Write(
      "DB/DK6.XML",
      "<DICTALON>\r\n<SYSTEM>\r\n<TRANSITE>North\r\nWing</TRANSITE>\n</SYSTEM>\r\n<PARTITIONS>\r\n</PARTITIONS>"
      "<WORKTYPES></WORKTYPES><PORTS></PORTS><IMPORTS></IMPORTS><EXPORTS></EXPORTS><WORKPOOLS></WORKPOOLS>"
      "<WORKPOOLITEMS></WORKPOOLITEMS>\r\n</DICTALON>\r\n");
  auto system = std::make_unique<TSystem>();
  std::string text;
  ASSERT_TRUE(system->ReadXMLFile(file, text)) << system->StatusText;
  EXPECT_EQ(system->TRANSITE, "NorthWing");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(system->FileAge, FileAgeStamp(file));
  // The INI is read after a good parse: its missing keys take the INI defaults.
  EXPECT_EQ(system->DTMF_METHOD, 2);
}

// The console may replace the file while the server reads it. The age kept
// must be that of the content read, or the owner never reloads the new one.
// A pipe in the file's place lets the test change the age during the read.
TEST_F(ConfigFile, AFileChangedWhileItIsReadStillShowsAsChanged) {
  std::string file = home / "DB/DK6.XML";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  const timespec before[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), before, 0), 0);
  std::string content;
  ASSERT_TRUE(std::make_unique<TSystem>()->SaveToXMLText(content, kSaveTime));

  std::thread writer([&] {
    int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
    if (fd < 0) return;
    EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    const timespec after[2] = {{1000000000, 0}, {1100000000, 0}};
    EXPECT_EQ(::futimens(fd, after), 0);
    ::close(fd);
  });
  auto system = std::make_unique<TSystem>();
  std::string text;
  EXPECT_TRUE(system->ReadXMLFile(file, text)) << system->StatusText;
  // Releases a writer still waiting should the read never have opened the file.
  int release = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (release >= 0) ::close(release);

  EXPECT_EQ(text, Joined(content));
  EXPECT_NE(system->FileAge, FileAgeStamp(file));
}

TEST_F(ConfigFile, AFileThatFailsItsRootCheckLeavesTheModelAsItWas) {
  auto system = std::make_unique<TSystem>();
  testing::FillPartition(system->Partitions[5], 5);
  system->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);
  std::string text;
  ASSERT_TRUE(system->ReadXMLFile(home / "DB/DK6.XML", text));

  struct Case {
    const char* name;
    std::string path;
    std::string status;
  };
  const Case cases[] = {
      {"missing file", home / "DB/NONE.XML", "No Opening Tag"},
      {"empty file", home.Write("DB/EMPTY.XML", ""), "No Opening Tag"},
      {"other root", home.Write("DB/OTHER.XML", "<CONFIG><SYSTEM></SYSTEM></CONFIG>"), "Missing DICTALON Tag"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(system->ReadXMLFile(c.path, text)) << c.name;
    EXPECT_EQ(system->StatusText, c.status) << c.name;
    EXPECT_FALSE(system->Loaded) << c.name;
    EXPECT_TRUE(system->Partitions[5].InUse) << c.name;
    EXPECT_EQ(system->FileName, home / "DB/DK6.XML") << c.name;
  }

  // A folder in place of the file is refused with a reason, not a crash.
  std::filesystem::create_directories(home / "DB/FOLDER.XML");
  EXPECT_FALSE(system->ReadXMLFile(home / "DB/FOLDER.XML", text));
  EXPECT_FALSE(system->StatusText.empty());
  EXPECT_TRUE(system->Partitions[5].InUse);
}

TEST_F(ConfigFile, LoadingIntoAFreshModelLetsTheOwnerKeepItsModelWhole) {
  auto current = MediumSystem();
  current->SaveWithBackup(home / "Backup", home / "DB", "DK6.XML", kSaveTime);
  std::string good = TempFolder::Read(home / "DB/DK6.XML");
  std::string bad = good;
  size_t exports = bad.find("<EXPORTS>");
  bad.erase(exports, bad.find("</EXPORTS>\r\n") + 12 - exports);
  home.Write("DB/DK6.XML", bad);

  std::string text;
  std::string status;
  EXPECT_EQ(LoadSystemFile(home / "DB/DK6.XML", text, status), nullptr);
  EXPECT_EQ(status, "OK");  // a section missing
  EXPECT_EQ(ParseSystemText("<CONFIG></CONFIG>", status), nullptr);
  EXPECT_EQ(status, "Missing DICTALON Tag");

  // Reloading in place instead loses what follows the damage.
  auto in_place = MediumSystem();
  EXPECT_FALSE(in_place->ReadXMLFile(home / "DB/DK6.XML", text));
  EXPECT_TRUE(in_place->Ports[0].InUse);
  EXPECT_FALSE(in_place->Exports[0].InUse);

  home.Write("DB/DK6.XML", good);
  std::unique_ptr<TSystem> fresh = LoadSystemFile(home / "DB/DK6.XML", text, status);
  ASSERT_NE(fresh, nullptr) << status;
  testing::ExpectSameConfiguration(*fresh, *current);
  std::unique_ptr<TSystem> parsed = ParseSystemText(text, status);
  ASSERT_NE(parsed, nullptr) << status;
  EXPECT_TRUE(parsed->Exports[100].InUse);
}

}  // namespace
}  // namespace dk6
