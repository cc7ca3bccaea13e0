#include "foundation/global/digit_mask.h"

#include <gtest/gtest.h>

namespace dk6 {
namespace {

static_assert(DTMFDigitBit('#') == 4096, "usable in constant expressions");

TEST(DTMFDigitBit, OneBitPerKeyAndNoneForOtherCharacters) {
  const char keys[] = "D1234567890*#ABC";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(DTMFDigitBit(keys[i]), 1 << i) << keys[i];
  for (const char other : {'d', 'a', 'b', 'c', 'E', ' ', '\0', '+', '\xFF'}) EXPECT_EQ(DTMFDigitBit(other), 0) << int(other);
}

}  // namespace
}  // namespace dk6
