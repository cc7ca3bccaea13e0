// Job numbers in file names and the highest of a folder.
#include "foundation/global/file_numbers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

TEST(FileNameNumber, IsTheNumberBetweenTheFirstCharacterAndTheExtension) {
  struct Case {
    const char* name;
    int32_t number;
  };
  const Case cases[] = {
      {"J123.wav", 123},  {"J12345.WAV", 12345}, {"F7.FLG", 7},   {"J0.wav", 0},
      {"Jx.wav", 0},      {"J12x.wav", 0},       {"J.wav", 0},    {"J1", 0},
      {"", 0},            {"J 12.wav", 12},      {"J12 .wav", 0}, {"/home/dk6/Jobs/J77.wav", 77},
      {"J2147483648.wav", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameNumber(c.name), c.number) << c.name;
}

TEST(HighestFileNumber, TakesTheHighestMatchingNameInAnyCase) {
  TempFolder home;
  home.Write("Current/J5.wav", "");
  home.Write("Current/j120.WAV", "");
  home.Write("Current/J17.Wav", "");
  home.Write("Current/J900.txt", "");
  home.Write("Current/X999.wav", "");
  home.Write("Current/.J950.wav", "");  // hidden
  home.Write("Current/Jabc.wav", "");
  EXPECT_EQ(HighestFileNumber(home / "Current/J*.wav"), 120);
  EXPECT_EQ(HighestFileNumber(home / "CURRENT/J*.WAV"), 120);  // folder spelled in another case

  // Folders that match count too.
  ASSERT_EQ(::mkdir((home / "Current/J500.wav").c_str(), 0777), 0);
  EXPECT_EQ(HighestFileNumber(home / "Current/J*.wav"), 500);
}

TEST(HighestFileNumber, IsZeroForAnEmptyOrMissingFolder) {
  TempFolder home;
  ASSERT_EQ(::mkdir((home / "Jobs").c_str(), 0777), 0);
  EXPECT_EQ(HighestFileNumber(home / "Jobs/J*.wav"), 0);
  EXPECT_EQ(HighestFileNumber(home / "Missing/J*.wav"), 0);
  home.Write("Jobs/J0.wav", "");
  home.Write("Jobs/Jnone.wav", "");
  EXPECT_EQ(HighestFileNumber(home / "Jobs/J*.wav"), 0);
}

}  // namespace
}  // namespace dk6
