#include "platform/os/path_resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace dk6::os {
namespace {

using testing::TempFolder;
using testing::WriteText;

class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((home / "Prompts").c_str(), 0777), 0);
    WriteText(home / "Prompts/Welcome.WAV", "x");
  }
  TempFolder home;
};

TEST_F(PathResolverTest, FindsTheStoredSpellingOfEachComponent) {
  EXPECT_EQ(ResolveNoCase(home / "PROMPTS/welcome.wav"), home / "Prompts/Welcome.WAV");
  EXPECT_EQ(ResolveNoCase(home.path() + "\\prompts\\WELCOME.wav"), home / "Prompts/Welcome.WAV");
  EXPECT_EQ(ResolveNoCase(home.path() + "//prompts/./Welcome.wav"), home / "Prompts/./Welcome.WAV");
  EXPECT_EQ(ResolveNoCase(home / "prompts/"), home / "Prompts/");
}

TEST_F(PathResolverTest, PrefersTheExactSpellingWhenTwoDifferOnlyInCase) {
  WriteText(home / "Data.txt", "1");
  WriteText(home / "DATA.TXT", "2");
  EXPECT_EQ(ResolveNoCase(home / "Data.txt"), home / "Data.txt");
  EXPECT_EQ(ResolveNoCase(home / "DATA.TXT"), home / "DATA.TXT");
  EXPECT_EQ(ResolveNoCase(home / "data.txt"), home / "DATA.TXT");  // first in byte order
}

TEST_F(PathResolverTest, KeepsTheAskedSpellingFromTheFirstMissingComponentOn) {
  EXPECT_EQ(ResolveNoCase(home / "Nothing/here.wav"), home / "Nothing/here.wav");
  // A file about to be created lands in the folder that exists.
  EXPECT_EQ(ResolveNoCase(home / "PROMPTS/New.wav"), home / "Prompts/New.wav");
  EXPECT_EQ(ResolveNoCase(home / "PROMPTS/New/welcome.wav"), home / "Prompts/New/welcome.wav");
  EXPECT_EQ(ResolveNoCase(""), "");
}

TEST_F(PathResolverTest, ListsMatchingFilesSortedWithoutHiddenOnesOrFolders) {
  const std::string jobs = home / "Jobs";
  ASSERT_EQ(mkdir(jobs.c_str(), 0777), 0);
  for (const char* name : {"J2.wav", "j3.WAV", "J1.wav", ".J4.wav", "J5.txt", "notes"})
    WriteText(jobs + "/" + name, "x");
  ASSERT_EQ(mkdir((jobs + "/J6.wav").c_str(), 0777), 0);
  ASSERT_EQ(symlink("J1.wav", (jobs + "/J7.wav").c_str()), 0);
  ASSERT_EQ(symlink("missing", (jobs + "/J8.wav").c_str()), 0);  // dangling: not usable

  using Names = std::vector<std::string>;
  EXPECT_EQ(ListMatching(jobs, "J*.wav"), (Names{"J1.wav", "J2.wav", "J7.wav", "j3.WAV"}));
  EXPECT_EQ(ListMatching(jobs, "J*.wav", {.include_folders = true}),
            (Names{"J1.wav", "J2.wav", "J6.wav", "J7.wav", "j3.WAV"}));
  EXPECT_EQ(ListMatching(home / "JOBS", "*."), (Names{"notes"}));
  EXPECT_EQ(ListMatching(home.path() + "\\prompts", "*.*"), (Names{"Welcome.WAV"}));
  EXPECT_TRUE(ListMatching(home / "Missing", "*.*").empty());
}

}  // namespace
}  // namespace dk6::os
