// Bounded random-input run over the routines that read outside text: field
// readers, number parsers and text searches must never read outside their
// input and must keep their contracts.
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
#include "tests/support/fuzz_inputs.h"

namespace dk6 {
namespace {

// Random byte strings, each in a heap block of exactly its size so that
// AddressSanitizer sees any read past the end.
class TextRandomInput : public ::testing::Test {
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

TEST_F(TextRandomInput, ParsersStayInsideTheirInput) {
  const size_t inputs = testing::FuzzInputCount(20000);
  for (size_t round = 0; round < inputs; ++round) {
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
