#include "foundation/util/fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace dk6
