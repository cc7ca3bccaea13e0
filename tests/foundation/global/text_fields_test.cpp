// Field readers of imported text formats.
#include "foundation/global/text_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6 {
namespace {

TEST(GetHashKeyValue, FindsTheKeyBetweenHashes) {
  struct Case {
    const char* key;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"B", "#A=1#B=22#", "22"},
      {"C", "#A=1#B=22#", ""},
      {"A", "A=1#B=22", "1"},       // the text need not begin or end with "#"
      {"B", "A=1#B=22", "22"},
      {"b", "#A=1#B=22#", ""},      // case-sensitive
      {"B", "#AB=3#B=4#", "4"},     // whole keys only
      {"B", "#B=#A=1#", ""},
      {"B", "#B=x=y#B=2#", "x=y"},  // the first match wins
      {"", "#=5#", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetHashKeyValue(c.key, c.text), c.value) << c.key << " in " << c.text;
}

TEST(GetCSVField, QuotesSwitchQuotingAndAreDropped) {
  struct Case {
    const char* line;
    int n;
    const char* field;
  };
  const Case cases[] = {
      {"a,\"b,c\",d", 0, "a"},
      {"a,\"b,c\",d", 1, "b,c"},
      {"a,\"b,c\",d", 2, "d"},
      {"a,\"b,c\",d", 3, ""},
      {"a,,c", 1, ""},
      {"a,,c", 2, "c"},
      {"a,b,", 2, ""},
      {"\"x\"\"y\",z", 0, "xy"},       // quotes are not doubled for escaping
      {"\"unclosed,still one", 0, "unclosed,still one"},
      {" a , b ", 1, " b "},          // not trimmed
      {"a,b", -1, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCSVField(c.line, c.n), c.field) << c.line << " #" << c.n;
}

TEST(GetPipeAndDashField, AreCSVFieldsWithTheirSeparators) {
  EXPECT_EQ(GetPipeField("1|\"a|b\"|c,d", 1), "a|b");
  EXPECT_EQ(GetPipeField("1|\"a|b\"|c,d", 2), "c,d");
  EXPECT_EQ(GetDashField("1234-007-ER-55", 2), "ER");
  EXPECT_EQ(GetDashField("1234-\"0-7\"-ER", 1), "0-7");
  EXPECT_EQ(GetDashField("1234", 1), "");
}

TEST(GetColonField, SplitsAtEveryColonWithoutQuoting) {
  struct Case {
    const char* text;
    int n;
    const char* field;
  };
  const Case cases[] = {
      {"10:13:02", 0, "10"}, {"10:13:02", 2, "02"}, {"10:13:02", 3, ""}, {"a::c", 1, ""},
      {"\"a:b\"", 1, "b\""}, {"a:", 1, ""},         {"a", -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetColonField(c.text, c.n), c.field) << c.text << " #" << c.n;
}

TEST(GetKeyValue, IsTheRestOfTheLineAfterTheUpperCasedKey) {
  const std::string text = "AUTHOR=55\r\nPRIORITY=100\nSUBJECT= 12 \rEMPTY=\r\nLAST=end";
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Author=", "55"}, {"priority=", "100"}, {"SUBJECT=", " 12 "}, {"EMPTY=", ""},
      {"LAST=", "end"},  {"MISSING=", ""},     {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyValue(text, c.key), c.value) << c.key;

  // The text is searched as it stands: a key written in lower case is not found.
  EXPECT_EQ(GetKeyValue("Priority=100\r\n", "Priority="), "");
}

TEST(GetKeyValueInt, IsTheTrimmedValuesNumber) {
  const std::string text = "A= 42 \r\nB=4x\r\nC=-7\r\n";
  EXPECT_EQ(GetKeyValueInt(text, "A="), 42);
  EXPECT_EQ(GetKeyValueInt(text, "B="), 0);
  EXPECT_EQ(GetKeyValueInt(text, "C="), -7);
  EXPECT_EQ(GetKeyValueInt(text, "D="), 0);
}

}  // namespace
}  // namespace dk6
