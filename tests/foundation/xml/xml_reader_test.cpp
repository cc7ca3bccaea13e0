#include "foundation/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6 {
namespace {

TEST(XmlReader, TagTextIsBetweenTheFirstOpeningAndTheFirstClosingTag) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"<T>x</T>", "x"},
      {"pre <T> a&amp;b </T> post", " a&amp;b "},  // raw, entities untouched
      {"<T>a</T><T>b</T>", "a"},
      {"<T><T>x</T></T>", "<T>x"},
      {"<TT>y</TT><T>x</T>", "x"},
      {"</T><T>x", ""},         // closing tag first
      {"</T><T>x</T>", ""},     // the first closing tag counts, not the one after the opening
      {"<T>x", ""},
      {"x</T>", ""},
      {"<t>x</t>", ""},         // case-sensitive
      {"<T >x</T>", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlTagText("T", c.text), c.expected) << c.text;
}

TEST(XmlReader, ReadStrTurnsEntitiesBackOnce) {
  EXPECT_EQ(XmlReadStr("T", "<T>&amp;lt;</T>", "d"), "&lt;");
  EXPECT_EQ(XmlReadStr("T", "<T>&apos;&quot;&gt;&lt;&amp;</T>", "d"), "'\"><&");
  EXPECT_EQ(XmlReadStr("T", "<T>&amp;amp;</T>", "d"), "&amp;");
  EXPECT_EQ(XmlReadStr("T", "<T>a & b &nbsp; &</T>", "d"), "a & b &nbsp; &");
  EXPECT_EQ(XmlReadStr("T", "<T>&lt&gt;</T>", "d"), "&lt>");
  EXPECT_EQ(XmlReadStr("T", "<T> </T>", "d"), " ");
  EXPECT_EQ(XmlReadStr("T", "<T></T>", "d"), "d");
  EXPECT_EQ(XmlReadStr("T", "<U>x</U>", "d"), "d");
}

TEST(XmlReader, ReadIntFallsBackUnlessTheWholeTextIsANumber) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"<N>12</N>", 12},
      {"<N>  -7</N>", -7},
      {"<N>$1F</N>", 31},
      {"<N>2147483647</N>", 2147483647},
      {"<N>12abc</N>", -1},
      {"<N>12 </N>", -1},
      {"<N>2147483648</N>", -1},
      {"<N>1.5</N>", -1},
      {"<N></N>", -1},
      {"<M>5</M>", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlReadInt("N", c.text, -1), c.expected) << c.text;
  EXPECT_EQ(XmlStrToInt("$10"), 16);
  EXPECT_EQ(XmlStrToInt("x"), 0);
  EXPECT_EQ(XmlStrToInt(""), 0);
}

TEST(XmlReader, ReadFloat) {
  EXPECT_EQ(XmlReadFloat("F", "<F>1.5</F>", -1.0), 1.5);
  EXPECT_EQ(XmlReadFloat("F", "<F> -2E3 </F>", -1.0), -2000.0);
  EXPECT_EQ(XmlReadFloat("F", "<F>1,5</F>", -1.0), -1.0);
  EXPECT_EQ(XmlReadFloat("F", "<F>abc</F>", -1.0), -1.0);
  EXPECT_EQ(XmlReadFloat("F", "<F></F>", -1.0), -1.0);
}

TEST(XmlReader, Booleans) {
  struct Case {
    const char* text;
    bool expected;
  };
  // The default is the opposite of the expected value wherever the value is
  // read from the element, so a fallback to the default would show.
  const Case cases[] = {
      {" yes ", true}, {"Y", true}, {"y", true}, {"True", true}, {"\tTRUE\r\n", true},
      {"1", false},    {"no", false}, {"N", false}, {"yess", false}, {"T", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlStrToBool(c.text), c.expected) << c.text;
    EXPECT_EQ(XmlReadBool("B", std::string("<B>") + c.text + "</B>", !c.expected), c.expected) << c.text;
  }
  EXPECT_TRUE(XmlReadBool("B", "<B></B>", true));
  EXPECT_FALSE(XmlReadBool("B", "<X>Y</X>", false));
}

}  // namespace
}  // namespace dk6
