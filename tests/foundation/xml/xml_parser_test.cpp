#include "foundation/xml/xml_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml/xml_reader.h"
#include "foundation/xml/xml_writer.h"

namespace dk6 {
namespace {

std::string Repeat(std::string_view piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

bool Inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

TEST(XmlNextTag, Codes) {
  struct Case {
    std::string text;
    size_t position;
    size_t name_limit;
    XmlTagCode code;
    size_t position_after;
    size_t tag_start;
    size_t tag_end;
    std::string name;
  };
  const std::string x256(256, 'x');
  const std::string x257(257, 'x');
  const Case cases[] = {
      {"", 1, 255, XmlTagCode::kEmptyText, 1, 0, 0, ""},
      {"ab<c>", 1, 255, XmlTagCode::kOpen, 6, 3, 5, "C"},
      {"<abc>rest", 1, 255, XmlTagCode::kOpen, 6, 1, 5, "ABC"},
      {"< a b >", 1, 255, XmlTagCode::kOpen, 8, 1, 7, "A B"},
      {"</ x >", 1, 255, XmlTagCode::kClose, 7, 1, 6, "X"},
      {"<A/>", 1, 255, XmlTagCode::kOpen, 5, 1, 4, "A/"},
      {"<>", 1, 255, XmlTagCode::kOpen, 3, 1, 2, ""},
      {"</>", 1, 255, XmlTagCode::kClose, 4, 1, 3, ""},
      {"<A></A>", 4, 255, XmlTagCode::kClose, 8, 4, 7, "A"},
      {"<A></A>", 0, 255, XmlTagCode::kOpen, 4, 1, 3, "A"},
      {"<abcd>", 1, 2, XmlTagCode::kOpen, 7, 1, 6, "AB"},
      {"<  abcd>", 1, 3, XmlTagCode::kOpen, 9, 1, 8, "A"},  // cut first, then trimmed
      {"<" + x256 + ">", 1, 1000, XmlTagCode::kOpen, 259, 1, 258, std::string(255, 'X')},
      {"<" + x257 + ">", 1, 255, XmlTagCode::kTagTooLong, 260, 1, 259, ""},
      {"</" + x256 + ">", 1, 255, XmlTagCode::kTagTooLong, 260, 1, 259, ""},
      {"abc", 1, 255, XmlTagCode::kEndOfText, 4, 0, 0, ""},
      {"<A></A>", 8, 255, XmlTagCode::kEndOfText, 8, 0, 0, ""},
      {"<A></A>", 50, 255, XmlTagCode::kEndOfText, 8, 0, 0, ""},
      {"x<abc", 1, 255, XmlTagCode::kEndOfText, 6, 2, 0, ""},
      {"ab>c<d>", 1, 255, XmlTagCode::kRightBeforeLeft, 3, 0, 0, ""},
      {"<a<b>", 1, 255, XmlTagCode::kLeftInsideTag, 3, 1, 0, ""},
  };
  for (const Case& c : cases) {
    size_t position = c.position;
    size_t tag_start = 0;
    size_t tag_end = 0;
    std::string name = "stale";
    XmlTagCode code = XmlNextTag(position, c.text, tag_start, c.name_limit, name, tag_end);
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(position, c.position_after);
    EXPECT_EQ(tag_start, c.tag_start);
    EXPECT_EQ(tag_end, c.tag_end);
    EXPECT_EQ(name, c.name);
  }
}

TEST(XmlParseElement, Statuses) {
  // A 256-character name is cut to 255, so this closing tag matches.
  const std::string n255(255, 'n');
  const std::string cut_name_child = "<" + n255 + "n>v</" + n255 + ">";
  struct Case {
    std::string text;
    std::string status;
    std::string name;
    std::string inner;
    std::string rest;
  };
  const Case cases[] = {
      {"<A><B>1</B></A>xyz", "OK", "A", "<B>1</B>", "xyz"},
      {"\r\n  <a>x</A >\r\n<B/>", "OK", "A", "x", "\r\n<B/>"},
      {"<A></A></B>", "OK", "A", "", "</B>"},
      {"<A>1</A><A>2</A>", "OK", "A", "1", "<A>2</A>"},
      {"<A><A>1</A></A>", "OK", "A", "<A>1</A>", ""},
      {"<A>" + cut_name_child + "</A>", "OK", "A", cut_name_child, ""},
      {"<A><B></A>", "Un Matched Tags, Open:B Close:A", "", "", ""},
      {"<A x=\"1\">1</A>", "Un Matched Tags, Open:A X=\"1\" Close:A", "", "", ""},
      {"<A>", "XML End Of File ", "", "", ""},
      {"<A><B/></A>", "Un Matched Tags, Open:B/ Close:A", "", "", ""},
      {"<A>text</A", "XML End Of File ", "", "", ""},
      {"abc", "No Opening Tag", "", "", ""},
      {"", "No Opening Tag", "", "", ""},
      {"</A><A></A>", "No Opening Tag", "", "", ""},
      {"x>y<A></A>", "No Opening Tag", "", "", ""},
      {"<A>x>y</A>", "XML Right Before Left Error at 5", "", "", ""},
      {"<A><B<C></A>", "XML Left Before Right 6", "", "", ""},
      {"<A><" + std::string(257, 'n') + "></A>", "XML Name To Long 263", "", "", ""},
  };
  for (const Case& c : cases) {
    XmlElement element = XmlParseElement(c.text);
    SCOPED_TRACE(c.text.substr(0, 30));
    EXPECT_EQ(element.status, c.status);
    EXPECT_EQ(element.name, c.name);
    EXPECT_EQ(element.inner, c.inner);
    EXPECT_EQ(element.rest, c.rest);
    if (element.ok()) {
      EXPECT_TRUE(Inside(element.inner, c.text));
      EXPECT_TRUE(Inside(element.rest, c.text));
    }
  }
}

TEST(XmlParseElement, NestingIsLimitedToOneHundredLevels) {
  const std::string deepest_allowed = Repeat("<N>", 100) + "v" + Repeat("</N>", 100);
  XmlElement element = XmlParseElement(deepest_allowed);
  EXPECT_EQ(element.status, "OK");
  EXPECT_EQ(element.inner, Repeat("<N>", 99) + "v" + Repeat("</N>", 99));

  // The 101st opening tag ends at position 303; the scan stands just past it.
  const std::string one_too_deep = Repeat("<N>", 101) + "v" + Repeat("</N>", 101);
  element = XmlParseElement(one_too_deep);
  EXPECT_EQ(element.status, "XML Nesting Too Deep at 304");
  EXPECT_EQ(element.name, "");
  EXPECT_TRUE(element.inner.empty());
  EXPECT_TRUE(element.rest.empty());

  // Depth counts open elements, not tags seen: siblings at level 100 are fine.
  EXPECT_TRUE(XmlParseElement(Repeat("<N>", 99) + Repeat("<L>x</L>", 300) + Repeat("</N>", 99)).ok());
}

TEST(XmlParseElement, TokenCapIsARunawayGuard) {
  // A root with 10 children: 21 tokens after the root's opening tag.
  const std::string document = "<R>" + Repeat("<C>x</C>", 10) + "</R>";
  EXPECT_EQ(XmlParseElement(document, 21).status, "OK");
  XmlElement element = XmlParseElement(document, 20);
  EXPECT_EQ(element.status, "Reading XML Data File. Max(20) Records Reached:20");
  EXPECT_TRUE(element.inner.empty());
  EXPECT_EQ(XmlParseElement("<R></R>", 0).status, "Reading XML Data File. Max(0) Records Reached:0");

  // A saved configuration easily exceeds 100,000 tokens and must load again.
  const std::string large = "<DICTALON>" + Repeat("<WT><CODE>1</CODE></WT>\r\n", 30000) + "</DICTALON>";
  element = XmlParseElement(large);
  EXPECT_EQ(element.status, "OK");
  EXPECT_EQ(element.inner.size(), large.size() - 10 - 11);
}

// Walks the children of a document the way the configuration loader does and
// returns the texts of their <V> elements.
std::vector<std::string> WalkValues(std::string_view document, std::string* last_status) {
  std::vector<std::string> values;
  XmlElement root = XmlParseElement(document);
  *last_status = root.status;
  if (!root.ok()) return values;
  for (std::string_view rest = root.inner;;) {
    XmlElement child = XmlParseElement(rest);
    *last_status = child.status;
    if (!child.ok()) break;
    EXPECT_TRUE(Inside(child.inner, rest));
    EXPECT_TRUE(Inside(child.rest, rest));
    values.push_back(child.name + "=" + XmlReadStr("V", child.inner, "?"));
    rest = child.rest;
  }
  return values;
}

TEST(XmlParseElement, WalkVisitsEveryChildInOrder) {
  std::string document = "<ROOT>\r\n";
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; ++i) {
    std::string tag = i % 2 == 0 ? "EVEN" : "odd";
    std::string value = "v";
    value += std::to_string(i);
    if (i % 7 == 0) value += "<&>";
    document += "<" + tag + ">\r\n" + XmlStrTag("V", value) + XmlIntTag("I", i) + "</" + tag + ">\r\n";
    expected.push_back((i % 2 == 0 ? "EVEN=" : "ODD=") + value);
  }
  document += "</ROOT>\r\n";
  std::string status;
  EXPECT_EQ(WalkValues(document, &status), expected);
  EXPECT_EQ(status, "No Opening Tag");  // what remains after the last child is a line end
}

TEST(XmlParseElement, WalkSkipsTextBetweenChildren) {
  std::string status;
  EXPECT_EQ(WalkValues("<R>a<C><V>1</V></C> b <D><V>2</V></D>c</R>", &status),
            (std::vector<std::string>{"C=1", "D=2"}));
  EXPECT_EQ(status, "No Opening Tag");
}

}  // namespace
}  // namespace dk6
