#include "foundation/util/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

using namespace std::string_literals;

TEST(GetDelimitedFieldTest, FieldsCountFromOne) {
  struct Case {
    std::string text;
    int n;
    char delimiter;
    std::string field;
  };
  const Case cases[] = {
      {"a,,c", 1, ',', "a"},
      {"a,,c", 2, ',', ""},
      {"a,,c", 3, ',', "c"},
      {"a,,c", 4, ',', ""},
      {"abc", 1, ',', "abc"},
      {"abc", 2, ',', ""},
      {" a , b ", 1, ',', " a "},  // taken from the text as given
      {" a , b ", 2, ',', " b "},
      {"\t,x", 2, ',', "x"},
      {"a,b,", 3, ',', ""},
      {"a,b,", 4, ',', ""},
      {",", 1, ',', ""},
      {",", 2, ',', ""},
      {"a b", 2, ' ', "b"},
      {"\xFF;\x80", 2, ';', "\x80"},
      {"a\0b,c"s, 1, ',', "a\0b"s},
      // Blank texts and out-of-range field numbers.
      {"   ", 1, ',', ""},
      {" \t\r\n", 1, ',', ""},
      {"", 1, ',', ""},
      {"a,b", 0, ',', ""},
      {"a,b", -1, ',', ""},
      {"a,b", 101, ',', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDelimitedField(c.text, c.n, c.delimiter), c.field) << "field " << c.n << " of '" << c.text << "'";
  }
}

// "f1,f2,...,f<count>", optionally with a delimiter after the last field.
std::string NumberedFields(int count, bool trailing_delimiter) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += ',';
    text += "f" + std::to_string(i);
  }
  if (trailing_delimiter) text += ',';
  return text;
}

TEST(GetDelimitedFieldTest, OneHundredFieldsAtMost) {
  // 99 delimiters: all 100 fields reachable.
  std::string hundred = NumberedFields(100, false);
  EXPECT_EQ(GetDelimitedField(hundred, 1, ','), "f1");
  EXPECT_EQ(GetDelimitedField(hundred, 99, ','), "f99");
  EXPECT_EQ(GetDelimitedField(hundred, 100, ','), "f100");

  // 100 delimiters and more: field 100 stops at delimiter 100, later fields
  // cannot be reached.
  std::string trailing = NumberedFields(100, true);
  EXPECT_EQ(GetDelimitedField(trailing, 100, ','), "f100");
  std::string many = NumberedFields(150, false);
  EXPECT_EQ(GetDelimitedField(many, 100, ','), "f100");
  EXPECT_EQ(GetDelimitedField(many, 101, ','), "");
  std::string empties(300, ',');
  EXPECT_EQ(GetDelimitedField(empties, 100, ','), "");
}

TEST(GetCaretFieldTest, FieldsCountFromZero) {
  struct Case {
    std::string text;
    int n;
    std::string field;
  };
  const Case cases[] = {
      {"OK^^5", 0, "OK"},
      {"OK^^5", 1, ""},
      {"OK^^5", 2, "5"},
      {"OK^^5", 3, ""},
      {"A^B^C", 0, "A"},
      {"A^B^C", 1, "B"},
      {"A^B^C", 2, "C"},
      {"A^B^C", 3, ""},
      {"A^B^C", -1, ""},
      {"A", 0, "A"},
      {"A", 1, ""},
      {"^", 0, ""},
      {"^", 1, ""},
      {"^", 2, ""},
      {"", 0, ""},
      {" A ^ B ", 1, " B "},  // not trimmed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetCaretField(c.text, c.n), c.field) << "field " << c.n << " of '" << c.text << "'";
  }
}

TEST(GetCaretFieldTest, FieldsBeyondAHundredAreReachable) {
  std::string text;
  for (int i = 0; i <= 300; ++i) text += std::to_string(i) + "^";
  EXPECT_EQ(GetCaretField(text, 250), "250");
  EXPECT_EQ(GetCaretFieldNum(text, 300), 300);
  EXPECT_EQ(GetCaretField(text, 301), "");
  EXPECT_EQ(GetCaretField(text, 302), "");
}

TEST(GetCaretFieldTest, Numbers) {
  const std::string text = "12^ 34^x^$1F^-5^^99999999999^7 ";
  struct Case {
    int n;
    int32_t value;
  };
  const Case cases[] = {{0, 12}, {1, 34}, {2, 0}, {3, 31}, {4, -5}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetCaretFieldNum(text, c.n), c.value) << "field " << c.n;
  }
}

// Random byte strings, each in a heap block of exactly its size so that
// AddressSanitizer sees any read past the end.
class RandomInputTest : public ::testing::Test {
 protected:
  std::string_view Next() {
    std::uniform_int_distribution<int> percent(0, 99);
    int kind = percent(rng_);
    size_t length = kind < 95 ? std::uniform_int_distribution<size_t>(0, 24)(rng_)
                              : std::uniform_int_distribution<size_t>(100, 400)(rng_);
    // Mostly bytes that steer the parsers, some of any value; one text in five
    // is a near-number, to reach the 32-bit limits.
    static constexpr char kHotBytes[] = "0123456789aAfFxX$+-., ^\t\0\xFF\x80JS.";
    static constexpr std::string_view kHot(kHotBytes, sizeof kHotBytes - 1);
    static constexpr std::string_view kNumeric("  +-0123456789012345678901234567890123456789");
    std::string_view hot = kind < 20 ? kNumeric : kHot;
    buffer_ = std::make_unique<char[]>(length);
    for (size_t i = 0; i < length; ++i) {
      buffer_[i] = percent(rng_) < 80 ? hot[std::uniform_int_distribution<size_t>(0, hot.size() - 1)(rng_)]
                                      : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng_));
    }
    return {buffer_.get(), length};
  }

  std::mt19937 rng_{20240611};
  std::unique_ptr<char[]> buffer_;
};

// The decimal value of texts that are only blanks, a sign and digits, by a
// separate route; nullopt for those that do not fit in 32 bits; no answer for
// other texts.
bool DecimalReference(std::string_view text, std::optional<int32_t>& value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  std::string_view digits = text.substr(i);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (ec != std::errc() || signed_value < INT32_MIN || signed_value > INT32_MAX) {
    value = std::nullopt;
  } else {
    value = static_cast<int32_t>(signed_value);
  }
  return true;
}

TEST_F(RandomInputTest, ParsersStayInsideTheirInput) {
  for (int round = 0; round < 20000; ++round) {
    std::string_view text = Next();

    // Field readers: the fields joined again give the text back.
    const auto delimiters = std::count(text.begin(), text.end(), ',');
    if (delimiters < kMaxDelimitedFields && !TrimRightText(text).empty()) {
      std::string joined;
      for (int n = 1; n <= delimiters + 1; ++n) {
        if (n > 1) joined += ',';
        joined += GetDelimitedField(text, n, ',');
      }
      ASSERT_EQ(joined, text);
      ASSERT_EQ(GetDelimitedField(text, static_cast<int>(delimiters) + 2, ','), "");
    } else {
      for (int n : {0, 1, 2, 99, 100, 101}) {
        ASSERT_EQ(GetDelimitedField(text, n, ',').find(','), std::string::npos);
      }
    }
    const auto carets = std::count(text.begin(), text.end(), '^');
    std::string joined;
    for (int n = 0; n <= carets; ++n) {
      if (n > 0) joined += '^';
      joined += GetCaretField(text, n);
    }
    ASSERT_EQ(joined, text);
    ASSERT_EQ(GetCaretField(text, static_cast<int>(carets) + 1), "");
    GetCaretFieldNum(text, 1);

    // Integer grammar: agrees with a separate decimal route where one exists,
    // and every accepted text re-reads to the same value.
    std::optional<int32_t> value = StrToIntDelphi(text);
    std::optional<int32_t> expected;
    if (DecimalReference(text, expected)) {
      ASSERT_EQ(value, expected) << "text '" << text << "'";
    }
    if (value) {
      ASSERT_EQ(StrToIntDelphi(NormalizeIntText(text)), value);
    }
    TextToInt(text);
    IntBeforeDot(text);

    if (auto f = TextToFloat(text)) {
      ASSERT_TRUE(std::isfinite(*f));
    }

    try {
      ASSERT_EQ(HexToText(text).size(), text.size() / 2);
    } catch (const std::invalid_argument& e) {
      ASSERT_EQ(std::string_view(e.what()).substr(0, 2), "'$");
    }

    std::string digits = DigitsBetween(text, 'J', '.');
    ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    if (!digits.empty()) {
      ASSERT_NE(text.find("J" + digits + "."), std::string_view::npos);
    }
    DigitsBetween(text, '\xFF', '\0');

    // Any substring of the text is found again, at a place that matches it.
    if (!text.empty()) {
      size_t from = std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng_);
      size_t count = std::uniform_int_distribution<size_t>(1, text.size() - from)(rng_);
      std::string_view part = text.substr(from, count);
      std::string trimmed_part = TrimText(part);
      int pos = PosNoCase(part, text);
      if (trimmed_part.empty()) {
        ASSERT_EQ(pos, 0);
      } else {
        std::string haystack = UpperText(TrimText(text));
        ASSERT_GT(pos, 0);
        ASSERT_EQ(haystack.substr(static_cast<size_t>(pos) - 1, trimmed_part.size()), UpperText(trimmed_part));
      }
    }
    PosNoCase(text, "x");

    ASSERT_EQ(ScrambleString(ScrambleString(text)), text);
  }
}

}  // namespace
}  // namespace dk6
