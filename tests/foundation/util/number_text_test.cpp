#include "foundation/util/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace dk6 {
namespace {

TEST(StrToIntDelphiTest, AcceptsTheClassicGrammarAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"12", 12},
      {" 12", 12},
      {"   -7", -7},
      {"+5", 5},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},  // hex wraps into the signed range
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$100000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"12 ", std::nullopt},  // nothing may follow the digits
      {"1 2", std::nullopt},
      {"12x", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"1.0", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$G", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToIntDelphi(c.text), c.value) << "text '" << c.text << "'";
  }
}

TEST(StrToIntDelphiTest, HighBytesAreNotDigits) {
  EXPECT_EQ(StrToIntDelphi("1\xB2"), std::nullopt);
  EXPECT_EQ(StrToIntDelphi("\xA0" "1"), std::nullopt);
}

TEST(IntegerHelpersTest, WrappersOfTheOneGrammar) {
  // TextToInt right-trims (bytes 0..32) before converting; SafeStrToInt does not.
  EXPECT_EQ(TextToInt("12 \t\r\n"), 12);
  EXPECT_EQ(TextToInt(" 12"), 12);
  EXPECT_EQ(TextToInt("12x"), 0);
  EXPECT_EQ(TextToInt(""), 0);
  EXPECT_EQ(TextToInt("2147483648"), 0);
  EXPECT_EQ(SafeStrToInt("$1F"), 31);
  EXPECT_EQ(SafeStrToInt("12 "), 0);
  EXPECT_EQ(SafeStrToInt("abc"), 0);

  EXPECT_EQ(NormalizeIntText("007"), "7");
  EXPECT_EQ(NormalizeIntText(" -007"), "-7");
  EXPECT_EQ(NormalizeIntText("$1F"), "31");
  EXPECT_EQ(NormalizeIntText("7a"), "7a");
  EXPECT_EQ(NormalizeIntText(""), "");

  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(9876543210), "9876543210");
}

TEST(IntegerHelpersTest, IntBeforeDot) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"12.34", 12}, {"12", 12}, {"3.4.5", 3}, {"-8.9", -8}, {".5", 0}, {"", 0}, {"x.1", 0}, {"1x.1", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntBeforeDot(c.text), c.value) << "text '" << c.text << "'";
  }
}

TEST(FloatTextTest, TextToFloatIgnoresTheLocaleAndRejectsGarbage) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"12.5", 12.5},
      {" -3 ", -3.0},
      {"+2.25", 2.25},
      {"1E20", 1e20},
      {"1.5e-6", 1.5e-6},
      {".5", 0.5},
      {"1,5", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToFloat(c.text), c.value) << "text '" << c.text << "'";
  }
}

TEST(FloatTextTest, FloatToTextIsShortAndReadsBack) {
  EXPECT_EQ(FloatToText(0.5), "0.5");
  EXPECT_EQ(FloatToText(-2), "-2");
  EXPECT_EQ(FloatToText(123.456), "123.456");
  EXPECT_EQ(FloatToText(0.1 + 0.2), "0.3");  // 15 significant digits
  EXPECT_EQ(FloatToText(1e20), "1E20");
  EXPECT_EQ(FloatToText(1.5e-6), "1.5E-6");
  for (double v : {0.0, 1.0, -7.25, 3.14159265358979, 1e-300, 6.02e23}) {
    EXPECT_EQ(TextToFloat(FloatToText(v)), v) << FloatToText(v);
  }
}

TEST(FloatToStrDecTest, RoundsHalvesAwayFromZero) {
  struct Case {
    int decimals;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, 12.6, "13"},
      {0, 12.4, "12"},
      {0, 0.5, "1"},
      {0, 1.5, "2"},
      {0, 2.5, "3"},  // not to even
      {0, -2.5, "-3"},
      {0, -0.4, "0"},  // no "-0"
      {0, 9.5, "10"},
      {1, 0.25, "0.3"},  // 0.25 is exact in binary, so a true half
      {1, -0.25, "-0.3"},
      {2, 9.999, "10.00"},
      {2, 3, "3.00"},
      {2, -1234.5678, "-1234.57"},
      {3, 1e20, "100000000000000000000.000"},
      {2, 0, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStrDec(c.decimals, c.value), c.text) << c.decimals << " decimals of " << c.value;
  }
}

TEST(FloatToStrDecTest, Decimals255DropsTrailingZerosAndPoint) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12.5, "12.5"}, {3.0, "3"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {100.0, "100"}, {0.0, "0"}, {-0.0, "0"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStrDec(255, c.value), c.text) << c.value;
  }
}

TEST(TextHelpersTest, ZeroPadAndBoolToYN) {
  EXPECT_EQ(ZeroPad("42", 5), "00042");
  EXPECT_EQ(ZeroPad("123456", 5), "123456");
  EXPECT_EQ(ZeroPad("12345", 5), "12345");
  EXPECT_EQ(ZeroPad("", 3), "000");
  EXPECT_EQ(ZeroPad("42", 0), "42");
  EXPECT_EQ(ZeroPad("42", -3), "42");
  EXPECT_EQ(BoolToYN(true), "Y");
  EXPECT_EQ(BoolToYN(false), "N");
}

TEST(HexToTextTest, PairsBecomeBytes) {
  EXPECT_EQ(HexToText("414243"), "ABC");
  EXPECT_EQ(HexToText("6a6B"), "jk");
  EXPECT_EQ(HexToText("41424"), "AB");  // an odd last digit is ignored
  EXPECT_EQ(HexToText("4"), "");
  EXPECT_EQ(HexToText(""), "");
  EXPECT_EQ(HexToText("FF0080"), std::string("\xFF\x00\x80", 3));

  std::string all;
  std::string hex;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    all.push_back(static_cast<char>(b));
    hex.push_back(kDigits[b / 16]);
    hex.push_back(kDigits[b % 16]);
  }
  EXPECT_EQ(HexToText(hex), all);
}

TEST(HexToTextTest, ABadPairRaisesTheIntegerConversionMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"ZZ", "'$ZZ' is not a valid integer value"},
      {"41ZZ42", "'$ZZ' is not a valid integer value"},
      {"4G", "'$4G' is not a valid integer value"},
      {"41 2", "'$ 2' is not a valid integer value"},
      {"-1", "'$-1' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    try {
      HexToText(c.text);
      ADD_FAILURE() << "no exception for '" << c.text << "'";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace dk6
