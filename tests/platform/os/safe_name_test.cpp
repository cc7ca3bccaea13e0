#include "platform/os/safe_name.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6::os {
namespace {

struct SafeCase {
  std::string text;
  std::string safe;
};

TEST(SafeNamePart, MapsEverythingThatCouldLeaveTheFolder) {
  const SafeCase cases[] = {
      {"../x", ".._x"},
      {"a/b\\c", "a_b_c"},
      {"..", "__"},
      {".", "_"},
      {"...", "___"},
      {"C:x", "C_x"},
      {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
      {"tab\there\r\n", "tab_here__"},
      {std::string("nul\0in", 6), "nul_in"},
      {"M\xFCller \xC3\xA9", "M_ller __"},
      {"\x7F", "_"},
  };
  for (const SafeCase& c : cases) {
    bool changed = false;
    EXPECT_EQ(SafeNamePart(c.text, &changed), c.safe) << c.text;
    EXPECT_TRUE(changed) << c.text;
  }
}

TEST(SafeNamePart, LeavesOrdinaryIdsAlone) {
  for (const std::string text : {"J12345", "Dr. Smith-Jones_2", "a..b", "", "order 17.txt"}) {
    bool changed = true;
    EXPECT_EQ(SafeNamePart(text, &changed), text);
    EXPECT_FALSE(changed) << text;
  }
  EXPECT_EQ(SafeNamePart("a/b"), "a_b");  // the flag is optional
}

}  // namespace
}  // namespace dk6::os
