// The home folder derived from the program folder, and one-level folder
// creation.
#include "foundation/global/home_layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(GetSystemFolders, HomeIsTheProgramFolderWithoutAFinalBin) {
  struct Case {
    const char* program;
    const char* home;
    const char* db;
    const char* backup;
  };
  const Case cases[] = {
      {"C:\\DK6\\Bin", "C:/DK6", "C:/DK6/DB", "C:/DK6/Backup"},
      {"D:\\Apps\\Bin", "D:/Apps", "D:/Apps/DB", "D:/Apps/Backup"},
      {"/opt/dk6/bin", "/opt/dk6", "/opt/dk6/DB", "/opt/dk6/Backup"},
      {"/opt/dk6/BIN/", "/opt/dk6", "/opt/dk6/DB", "/opt/dk6/Backup"},
      // Only the last component counts: a "Bin" inside a name or higher up
      // stays, so the home folder is never cut in the middle of a name.
      {"C:\\Binaries\\DK6\\Bin", "C:/Binaries/DK6", "C:/Binaries/DK6/DB", "C:/Binaries/DK6/Backup"},
      {"/opt/Binder/dk6/Bin", "/opt/Binder/dk6", "/opt/Binder/dk6/DB", "/opt/Binder/dk6/Backup"},
      {"/opt/Bin/dk6", "/opt/Bin/dk6", "/opt/Bin/dk6/DB", "/opt/Bin/dk6/Backup"},
      {"/opt/dk6/Binaries", "/opt/dk6/Binaries", "/opt/dk6/Binaries/DB", "/opt/dk6/Binaries/Backup"},
      {"/Bin", "/", "/DB", "/Backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::string folder = c.program, db, backup, machine = "stale";
    GetSystemFolders(folder, db, backup, machine);
    EXPECT_EQ(folder, c.home);
    EXPECT_EQ(db, c.db);
    EXPECT_EQ(backup, c.backup);
  }
}

TEST(GetSystemFolders, MachineNameIsTheShareServerWithoutSeparators) {
  struct Case {
    const char* program;
    const char* machine;
  };
  const Case cases[] = {
      {"//fileserver/share/DK6/Bin", "fileserver"},
      {"\\\\fileserver\\share\\DK6\\Bin", "fileserver"},
      {"C:\\DK6\\Bin", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::string folder = c.program, db, backup, machine = "stale";
    GetSystemFolders(folder, db, backup, machine);
    EXPECT_EQ(machine, c.machine);
  }

  TempFolder local;
  std::string folder = local / "Bin", db, backup, machine = "stale";
  GetSystemFolders(folder, db, backup, machine);
  EXPECT_EQ(folder, local.path());
  EXPECT_EQ(machine, "");
}

TEST(EnsureDirectory, CreatesOneLevelOrFindsTheFolderInAnyCase) {
  TempFolder home;
  EXPECT_TRUE(EnsureDirectory(home / "Changes"));
  EXPECT_TRUE(IsFolder(home / "Changes"));
  EXPECT_TRUE(EnsureDirectory(home / "Changes"));  // already there

  // A folder spelled in another case is the same folder: no second one.
  EXPECT_TRUE(EnsureDirectory(home / "CHANGES"));
  EXPECT_FALSE(IsFolder(home / "CHANGES"));

  EXPECT_FALSE(EnsureDirectory(home / "Missing/Child"));  // one level only
  EXPECT_FALSE(IsFolder(home / "Missing"));

  home.Write("Plain", "x");
  EXPECT_FALSE(EnsureDirectory(home / "Plain"));        // a file in the way
  EXPECT_FALSE(EnsureDirectory(home / "Plain/Child"));  // below a file
  EXPECT_FALSE(EnsureDirectory(""));
}

}  // namespace
}  // namespace dk6
