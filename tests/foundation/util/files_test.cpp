#include "foundation/util/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

void SetModified(const std::string& file, time_t seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

std::vector<std::string> SearchAll(const std::string& mask) {
  std::vector<std::string> names;
  TFileSearch search;
  for (std::string name = FindFirstName(mask, search); !name.empty(); name = FindNextName(search)) {
    names.push_back(name);
  }
  CloseFileSearch(search);
  return names;
}

TEST(FileSearch, MasksAreCaseInsensitiveAndSkipHiddenFilesAndFolders) {
  TempFolder dir;
  dir.Write("J12.wav", "a");
  dir.Write("j13.WAV", "b");
  dir.Write("README", "c");
  dir.Write(".hidden.wav", "d");
  fs::create_directory(dir / "J99.wav");
  EXPECT_EQ(SearchAll(dir / "J*.WAV"), (std::vector<std::string>{"J12.wav", "j13.WAV"}));
  EXPECT_EQ(SearchAll(dir / "*.*"), (std::vector<std::string>{"J12.wav", "README", "j13.WAV"}));
  EXPECT_TRUE(SearchAll(dir / "*.xml").empty());
  EXPECT_TRUE(SearchAll(dir / "missing/*.*").empty());
}

TEST(ListFiles, SortsByUpperCasedNameOrByAge) {
  TempFolder dir;
  SetModified(dir.Write("b.req", "1"), 1700000300);
  SetModified(dir.Write("A.req", "1"), 1700000200);
  SetModified(dir.Write("c.REQ", "1"), 1700000100);
  dir.Write("other.txt", "1");

  EXPECT_EQ(ListFiles(dir.path(), "*.req", "name"), (std::vector<std::string>{"A.req", "b.req", "c.REQ"}));

  std::vector<std::string> by_age = ListFiles(dir.path(), "*.req", "date");
  ASSERT_EQ(by_age.size(), 3u);
  EXPECT_EQ(by_age[0].substr(15), "c.REQ");
  EXPECT_EQ(by_age[2].substr(15), "b.req");
  EXPECT_EQ(by_age[0].size(), 15u + 5u);
  EXPECT_EQ(by_age[0][14], ';');
}

TEST(EraseFiles, SingleNamesMasksAndFailures) {
  TempFolder dir;
  dir.Write("F12.FLG", "");
  EXPECT_EQ(EraseOneFile(dir / "f12.flg"), 0) << "found without regard to case";
  EXPECT_FALSE(fs::exists(dir / "F12.FLG"));
  EXPECT_EQ(EraseOneFile(dir / "F12.FLG"), 0) << "a missing file is no error";
  EXPECT_TRUE(EraseFiles(dir / "nothing.txt"));

  fs::create_directory(dir / "sub");
  EXPECT_NE(EraseOneFile(dir / "sub"), 0);

  dir.Write("a.tmp", "");
  dir.Write("b.TMP", "");
  dir.Write("keep.txt", "");
  EXPECT_TRUE(EraseFiles(dir / "*.tmp"));
  EXPECT_FALSE(EraseFiles(dir / "*.tmp")) << "nothing left to erase";

  dir.Write("Current/c1.mlw", "");
  EXPECT_TRUE(EraseFiles(dir / "CURRENT/*.MLW")) << "the folder is found without regard to case too";
  dir.Write("Current/c2.mlw", "");
  EraseFilesEx(dir / "current", "*.mlw");
  EXPECT_TRUE(SearchAll(dir / "Current/*.*").empty());
  EXPECT_TRUE(fs::exists(dir / "keep.txt"));
}

TEST(EraseFilesEx, ErasesReadOnlyFilesAndNamesTheFailure) {
  TempFolder dir;
  std::string locked = dir.Write("x1.dat", "");
  ::chmod(locked.c_str(), 0444);
  dir.Write("x2.dat", "");
  EraseFilesEx(dir.path(), "x*.dat");
  EXPECT_TRUE(SearchAll(dir / "*.*").empty());
}

TEST(Rename, SingleFilesAndBaseNames) {
  TempFolder dir;
  dir.Write("old.txt", "1");
  dir.Write("taken.txt", "2");
  EXPECT_FALSE(RenameFileOK(dir / "old.txt", dir / "taken.txt")) << "never replaces";
  EXPECT_EQ(TempFolder::Read(dir / "taken.txt"), "2");
  EXPECT_TRUE(RenameFileOK(dir / "OLD.TXT", dir / "new.txt"));
  EXPECT_EQ(TempFolder::Read(dir / "new.txt"), "1");
  try {
    RenameOrRaise(dir / "gone.txt", dir / "x.txt");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to rename " + (dir / "gone.txt") + " to " + (dir / "x.txt"));
  }

  dir.Write("R10.mlw", "a");
  dir.Write("R10.vox", "b");
  dir.Write("R10", "c");
  dir.Write("R100.mlw", "d");
  RenameFiles(dir.path(), "R10", "J77");
  EXPECT_EQ(TempFolder::Read(dir / "J77.MLW"), "a");
  EXPECT_EQ(TempFolder::Read(dir / "J77.VOX"), "b");
  EXPECT_EQ(TempFolder::Read(dir / "J77"), "c");
  EXPECT_EQ(TempFolder::Read(dir / "R100.mlw"), "d");
  try {
    RenameFiles(dir.path(), "R10", "J78");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RenameFiles: No files that have name of R10");
  }
}

TEST(MoveFileReplace, ReplacesTheTarget) {
  TempFolder dir;
  dir.Write("T5.TPX", "new");
  dir.Write("Jobs/J5.WAV", "old");
  EXPECT_TRUE(MoveFileReplace(dir / "T5.TPX", dir / "Jobs/J5.WAV"));
  EXPECT_EQ(TempFolder::Read(dir / "Jobs/J5.WAV"), "new");
  EXPECT_FALSE(fs::exists(dir / "T5.TPX"));
  EXPECT_FALSE(MoveFileReplace(dir / "T5.TPX", dir / "Jobs/J5.WAV"));
}

TEST(Folders, ForceDirAndReadOnly) {
  TempFolder dir;
  EXPECT_TRUE(ForceDir("   "));
  EXPECT_TRUE(ForceDir(dir / "a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  ForceDirOrRaise(dir / "Public\\Requests");
  EXPECT_TRUE(fs::is_directory(dir / "Public/Requests"));
  std::string blocker = dir.Write("file", "");
  EXPECT_FALSE(ForceDir(blocker + "/sub"));
  try {
    ForceDirOrRaise(blocker + "/sub");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to create directory: " + blocker + "/sub");
  }

  std::string file = dir.Write("ro.txt", "x");
  EXPECT_FALSE(IsReadOnlyFile(file));
  ::chmod(file.c_str(), 0444);
  EXPECT_TRUE(IsReadOnlyFile(file));
  EXPECT_TRUE(ClearReadOnly(file));
  EXPECT_FALSE(IsReadOnlyFile(file));
  EXPECT_EQ(FileSizeByName(file), 1);
  EXPECT_EQ(FileSizeByName(dir / "missing"), 0);
}

TEST(TextFiles, ReadersAcceptEveryLineEnd) {
  TempFolder dir;
  std::string file = dir.Write("mixed.txt", "one\r\ntwo\nthree\rfour");
  EXPECT_EQ(ReadTextFileJoined(file), "onetwothreefour");
  EXPECT_EQ(ReadTextFileLines(file), "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_EQ(ReadFirstLine(file), "one");
  EXPECT_EQ(ReadTextFileLines(dir.Write("blank.txt", "a\r\n\r\nb\r\n")), "a\r\n\r\nb\r\n");
  EXPECT_EQ(ReadTextFileJoined(dir / "MIXED.TXT"), "onetwothreefour") << "found without regard to case";
  EXPECT_EQ(ReadFirstLine(dir / "missing.txt"), "");
  EXPECT_EQ(ReadTextFileLines(dir.Write("empty.txt", "")), "");
  fs::create_directory(dir / "folder");
  EXPECT_THROW(ReadTextFileLines(dir / "folder"), std::system_error);
}

TEST(TextFiles, ReadersStopAfter100000Lines) {
  TempFolder dir;
  std::string text;
  for (int i = 0; i < 100005; ++i) text += "x\n";
  std::string file = dir.Write("long.txt", text);
  EXPECT_EQ(ReadTextFileJoined(file).size(), 100000u);
}

TEST(TextFiles, WritersAddOneCrLfLine) {
  TempFolder dir;
  WriteTextFile(dir / "flag", "hello");
  EXPECT_EQ(TempFolder::Read(dir / "flag"), "hello\r\n");
  WriteTimeStampFile(dir / "stamp");
  std::string stamp = TempFolder::Read(dir / "stamp");
  ASSERT_EQ(stamp.size(), 21u);  // MM/DD/YYYY hh:mm:ss CR LF
  EXPECT_EQ(stamp[2], '/');
  EXPECT_EQ(stamp[13], ':');
  WriteTextFile(dir / "no/such/folder/flag", "ignored");  // errors are swallowed
}

TEST(SaveTextFileSafe, ReplacesWholeOrRaisesLeavingTheOldFile) {
  TempFolder dir;
  std::string file = dir.Write("DK6.XML", "old content");
  SaveTextFileSafe(file, "new content");
  EXPECT_EQ(TempFolder::Read(file), "new content");

  EXPECT_THROW(SaveTextFileSafe(dir / "missing/DK6.XML", "x"), std::system_error);

  // A write that fails half-way (here: the file-size limit) must leave the old
  // file whole and no temporary file behind.
  struct rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool raised = false;
  try {
    SaveTextFileSafe(file, std::string(10000, 'z'));
  } catch (const std::system_error&) {
    raised = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(TempFolder::Read(file), "new content");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"DK6.XML"});
}

TEST(TrimLogFile, KeepsTheLastHalfOnlyPastTheLimit) {
  TempFolder dir;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
  std::string at_limit = dir.Write("at.log", text);
  TrimLogFile(at_limit, 1000);
  EXPECT_EQ(TempFolder::Read(at_limit), text);

  std::string over = dir.Write("over.log", text + "!");
  TrimLogFile(over, 1000);
  EXPECT_EQ(TempFolder::Read(over), (text + "!").substr(501));

  TrimLogFile(dir / "missing.log", 10);  // nothing to do, nothing raised
}

}  // namespace
}  // namespace dk6
