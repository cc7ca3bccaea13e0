#include "foundation/util/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace dk6 {
namespace {

using namespace std::string_literals;

TEST(UpperTextTest, ChangesOnlyAsciiLetters) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string upper = UpperText(all);
  ASSERT_EQ(upper.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    int expected = b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b;
    EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<size_t>(b)]), expected) << "byte " << b;
  }
}

TEST(TrimTest, RemovesBytesUpTo32) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string right_trimmed;
  };
  const Case cases[] = {
      {"  a b \t\r\n", "a b", "  a b"},
      {"\0\x01x\x1F "s, "x", "\0\x01x"s},
      {"x\x7F", "x\x7F", "x\x7F"},  // DEL and high bytes are not blanks
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
      {" \t\r\n", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimText(c.text), c.trimmed) << "text '" << c.text << "'";
    EXPECT_EQ(TrimRightText(c.text), c.right_trimmed) << "text '" << c.text << "'";
  }
}

TEST(PosNoCaseTest, PositionInTheTrimmedText) {
  struct Case {
    const char* part;
    const char* text;
    int pos;
  };
  const Case cases[] = {
      {"Monday", "MONDAY,TUESDAY", 1},
      {"tuesday", "Monday,Tuesday", 8},
      {" day ", "  Sunday", 4},  // counted in the trimmed text
      {"Saturday", "Monday,Friday", 0},
      {"abcd", "abc", 0},
      {"", "abc", 0},
      {"   ", "abc", 0},
      {"abc", "", 0},
      {"\xE4", "x\xC4\xE4", 3},  // only a-z fold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PosNoCase(c.part, c.text), c.pos) << "'" << c.part << "' in '" << c.text << "'";
  }
}

TEST(ReplaceTest, ReplaceCharInPlace) {
  std::string text = "a.b.c\xFF";
  ReplaceChar(text, '.', '_');
  EXPECT_EQ(text, "a_b_c\xFF");
  ReplaceChar(text, '\xFF', '\0');
  EXPECT_EQ(text, "a_b_c\0"s);
}

TEST(ReplaceTest, ReplaceAllNoCase) {
  struct Case {
    const char* text;
    const char* old_text;
    const char* new_text;
    const char* result;
  };
  const Case cases[] = {
      {"Hello hello HELLO", "hello", "bye", "bye bye bye"},
      {"aaa", "aa", "b", "ba"},  // left to right, no overlap
      {"abc", "b", "bb", "abbc"},  // replaced text is not scanned again
      {"abab", "AB", "", ""},
      {"<HOME>/x", "<home>", "/opt", "/opt/x"},
      {"abc", "", "x", "abc"},
      {"x", "xyz", "q", "x"},
      {"", "a", "b", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAllNoCase(text, c.old_text, c.new_text);
    EXPECT_EQ(text, c.result) << "'" << c.old_text << "' -> '" << c.new_text << "' in '" << c.text << "'";
  }
}

TEST(StripCharTest, Modes) {
  struct Case {
    char mode;
    char c;
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {'B', '0', "00120", "12"},
      {'A', '0', "0102030", "123"},
      {'B', '0', "0102030", "10203"},
      {'L', '0', "0102030", "102030"},
      {'R', '0', "0102030", "010203"},
      {'b', '0', "0102030", "10203"},  // the mode is upper-cased
      {'l', '0', "0102030", "102030"},
      {'X', '0', "0102030", "0102030"},  // unknown mode: unchanged
      {'\0', '0', "0102030", "0102030"},
      {'B', '0', "000", ""},
      {'B', '0', " 0120 ", " 0120 "},  // works on the text as given
      {'R', ' ', "a  ", "a"},
      {'A', 'x', "   ", ""},  // blank text
      {'X', 'x', " \t\r\n", ""},  // blank text, even with an unknown mode
      {'A', 'x', "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripChar(c.mode, c.c, c.text), c.result)
        << "mode '" << c.mode << "' char '" << c.c << "' text '" << c.text << "'";
  }
}

TEST(DigitsBetweenTest, DigitsAfterTheFirstStartChar) {
  struct Case {
    const char* text;
    char start;
    char end;
    const char* digits;
  };
  const Case cases[] = {
      {"J123.wav", 'J', '.', "123"},
      {"JOB_J123.wav", 'J', '.', ""},  // the first 'J' is followed by 'O'
      {"R10P2A55S7.mlw", 'A', 'S', "55"},
      {"R10P2A55S7.mlw", 'R', 'P', "10"},
      {"R10P2A55S7.mlw", 'S', '.', "7"},
      {"J12x.wav", 'J', '.', ""},
      {"J.wav", 'J', '.', ""},
      {"J123", 'J', '.', ""},  // ends before the end char
      {"abcJ", 'J', '.', ""},  // the start char is the last byte
      {"j123.wav", 'J', '.', ""},  // case-sensitive
      {"J1.J2.", 'J', '.', "1"},
      {"", 'J', '.', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DigitsBetween(c.text, c.start, c.end), c.digits)
        << "'" << c.text << "' between '" << c.start << "' and '" << c.end << "'";
  }
}

TEST(ScrambleStringTest, KeyIs63PrintableCharacters) {
  ASSERT_EQ(std::strlen(kScrambleKey), 63u);
  for (char k : std::string(kScrambleKey)) {
    EXPECT_TRUE(k > ' ' && k < '\x7F') << "key byte " << static_cast<int>(k);
  }
}

TEST(ScrambleStringTest, StoredFormIsStable) {
  // Stored passwords are compared in scrambled form: a change of key or rule
  // would lock every author and user out.
  EXPECT_EQ(ScrambleString("1234"), "\x89\xF5\x94\x90");
  EXPECT_EQ(ScrambleString(""), "");
}

TEST(ScrambleStringTest, KeyPositionWrapsAfter63) {
  // Zero bytes show the complemented key directly: position i (from 1) uses
  // key character (i mod 63) + 1, so position 63 uses character 1.
  std::string zeros(130, '\0');
  std::string out = ScrambleString(zeros);
  auto complement = [](char k) { return static_cast<char>(~static_cast<unsigned char>(k)); };
  EXPECT_EQ(out[0], complement(kScrambleKey[1]));
  EXPECT_EQ(out[61], complement(kScrambleKey[62]));
  EXPECT_EQ(out[62], complement(kScrambleKey[0]));
  EXPECT_EQ(out[63], complement(kScrambleKey[1]));
  EXPECT_EQ(out.substr(0, 63), out.substr(63, 63));
}

TEST(ScrambleStringTest, IsAnInvolutionOverEveryByteAtEveryKeyPosition) {
  // Byte j / 63 at index j: every value meets every key position once.
  std::string text(256 * 63, '\0');
  for (size_t j = 0; j < text.size(); ++j) text[j] = static_cast<char>(j / 63);
  std::string once = ScrambleString(text);
  ASSERT_EQ(once.size(), text.size());
  for (size_t j = 0; j < text.size(); ++j) {
    ASSERT_NE(once[j], text[j]) << "index " << j;
  }
  EXPECT_EQ(ScrambleString(once), text);

  std::string password = "Secret-PIN 0042";
  EXPECT_EQ(ScrambleString(ScrambleString(password)), password);
}

TEST(ScrambleStringTest, AsciiInputGivesOnlyHighBytes) {
  std::string text;
  for (int round = 0; round < 63; ++round) {
    for (int b = 0; b < 128; ++b) text.push_back(static_cast<char>(b));
  }
  for (char c : ScrambleString(text)) {
    ASSERT_GE(static_cast<unsigned char>(c), 0x80);
  }
}

}  // namespace
}  // namespace dk6
