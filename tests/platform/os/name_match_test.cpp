#include "platform/os/name_match.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6::os {
namespace {

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

TEST(MatchesMask, FollowsWindowsRules) {
  const MaskCase cases[] = {
      // "*.*" and a trailing ".*" also cover names without a dot.
      {"README", "*.*", true},
      {"a.txt", "*.*", true},
      {"J12", "J*.*", true},
      {"x.y", "x.y.*", true},
      {"K12", "J*.*", false},
      // A trailing lone "." means "no extension".
      {"README", "*.", true},
      {"a.txt", "*.", false},
      {"J12", "J*.", true},
      // "?" is exactly one character.
      {"J1.wav", "J?.wav", true},
      {"J12.wav", "J?.wav", false},
      {"J.wav", "J?.wav", false},
      {"", "?", false},
      // Case of a-z only; other bytes as they are.
      {"j12.WAV", "J*.wav", true},
      {"FuncXref.xml", "FUNCXREF.XML", true},
      {"@", "`", false},
      {"[a]", "{A}", false},
      {"\xC4x", "\xE4X", false},
      // The mask must cover the whole name.
      {"J12.wav.bak", "J*.wav", false},
      {"xJ12.wav", "J*.wav", false},
      {"aXbXc", "a*b*c", true},
      {"abcd", "a*c", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << "name \"" << c.name << "\" mask \"" << c.mask << "\"";
  }
}

// A recursive matcher tries every split of the name among the stars and
// never finishes on this; a backtracking one answers at once.
TEST(MatchesMask, ManyStarsOnALongNameStayCheap) {
  const std::string mask = "*a*a*a*a*a*a*a*a*a*a*a*b";
  const std::string name(20000, 'a');
  EXPECT_FALSE(MatchesMask(name, mask));
  EXPECT_TRUE(MatchesMask(name + "b", mask));
  EXPECT_FALSE(MatchesMask(name + "b", mask + "?"));
}

TEST(SameNameNoCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(SameNameNoCase("Prompts", "PROMPTS"));
  EXPECT_TRUE(SameNameNoCase("j12.wav", "J12.WAV"));
  EXPECT_FALSE(SameNameNoCase("abc", "abcd"));
  EXPECT_FALSE(SameNameNoCase("@[\\]^", "`{|}~"));  // differ only in bit 0x20
  EXPECT_FALSE(SameNameNoCase("\xC4", "\xE4"));
}

}  // namespace
}  // namespace dk6::os
