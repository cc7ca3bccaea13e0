#include "foundation/xml/xml_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/xml/xml_reader.h"

namespace dk6 {
namespace {

TEST(XmlWriter, ElementBytes) {
  struct Case {
    std::string written;
    std::string expected;
  };
  const Case cases[] = {
      {XmlStrTag("NAME", "A&B"), "<NAME>A&amp;B</NAME>\r\n"},
      {XmlStrTag("NAME", ""), "<NAME></NAME>\r\n"},
      {XmlStrTag("NAME", "  "), "<NAME>  </NAME>\r\n"},
      {XmlStrTag("NAME", " \t\r\n", true), ""},
      {XmlStrTag("NAME", "", true), ""},
      {XmlStrTag("NAME", " x ", true), "<NAME> x </NAME>\r\n"},
      {XmlStrTag("name", "\xE9\xFF"), "<name>\xE9\xFF</name>\r\n"},
      {XmlIntTag("N", 0), "<N>0</N>\r\n"},
      {XmlIntTag("N", -42), "<N>-42</N>\r\n"},
      {XmlIntTag("N", std::numeric_limits<int32_t>::min()), "<N>-2147483648</N>\r\n"},
      {XmlFloatTag("F", 0.5), "<F>0.5</F>\r\n"},
      {XmlFloatTag("F", -3.0), "<F>-3</F>\r\n"},
      {XmlBoolTag("B", true), "<B>TRUE</B> \r\n"},
      {XmlBoolTag("B", false), "<B>FALSE</B>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(XmlWriter, EscapeReplacesTheAmpersandFirst) {
  EXPECT_EQ(XmlEscape("&<>\"'"), "&amp;&lt;&gt;&quot;&apos;");
  EXPECT_EQ(XmlEscape("<"), "&lt;");
  EXPECT_EQ(XmlEscape("&lt;"), "&amp;lt;");
  EXPECT_EQ(XmlEscape("plain \x01\x80 text"), "plain \x01\x80 text");
}

TEST(XmlWriter, ValuesReadBackUnchanged) {
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  for (const std::string& value : {std::string("a&b<c>d\"e'f"), std::string("&amp;lt;"), every_byte}) {
    EXPECT_EQ(XmlReadStr("V", XmlStrTag("V", value), "default"), value);
  }
  for (int32_t value : {0, 7, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(XmlReadInt("V", XmlIntTag("V", value), 99), value);
  }
  for (double value : {0.0, 0.1, -2.5, 0.333333333333333, 123456.789, 1e20, 1.5e-6, -1.25e-300}) {
    EXPECT_EQ(XmlReadFloat("V", XmlFloatTag("V", value), 99.0), value);
  }
  for (bool flag : {true, false}) {
    EXPECT_EQ(XmlReadBool("V", XmlBoolTag("V", flag), !flag), flag);
  }
}

}  // namespace
}  // namespace dk6
