// Bounded random-input run: documents of the kinds the system writes are
// mutated deterministically and fed to the tokenizer, the element parser, the
// child walk and the readers, which must neither crash nor read outside their
// input, and must keep their output contracts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "foundation/xml/xml_parser.h"
#include "foundation/xml/xml_reader.h"
#include "foundation/xml/xml_writer.h"
#include "tests/support/fuzz_inputs.h"

namespace dk6 {
namespace {

// About three seconds in the sanitizer build of the test suite.
constexpr size_t kDefaultInputs = 40000;

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Plain modulo keeps the sequence the same with every standard library.
  size_t Below(size_t n) { return n == 0 ? 0 : engine_() % n; }
  char Byte() { return static_cast<char>(engine_() & 0xFF); }

 private:
  std::mt19937 engine_;
};

std::string Repeat(std::string_view piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

std::vector<std::string> SeedDocuments() {
  std::vector<std::string> seeds;
  std::string configuration = "<DICTALON>\r\n<SYSTEM>\r\n" + XmlStrTag("DESC", "Main & <site>") +
                              XmlIntTag("SILENCE", 5) + XmlBoolTag("GLOBAL_AUTHORS", true) +
                              XmlFloatTag("GAIN", 1.5) + "</SYSTEM>\r\n";
  for (int i = 1; i <= 3; ++i) {
    configuration += "<PARTITION>\r\n" + XmlIntTag("NO", i) + XmlStrTag("DESC", "Part '" + std::to_string(i) + "'") +
                     XmlBoolTag("USE_MPI", i % 2 == 0) + "</PARTITION>\r\n";
  }
  configuration += "<WORKTYPE>\r\n" + XmlIntTag("CODE", 12) + XmlStrTag("DESC", "Letter") + "</WORKTYPE>\r\n";
  configuration += "</DICTALON>\r\n";
  seeds.push_back(configuration);
  seeds.push_back("<JOB>\r\n" + XmlIntTag("JOBNUM", 1234) + XmlStrTag("AUTHOR", "Dr \"A\"") +
                  XmlStrTag("SUBJECT", "", true) + XmlFloatTag("LENGTH", 61.25) + "</JOB>\r\n");
  seeds.push_back("<COMMANDS><MATRIX><KEY>1</KEY><CMD>PLAY</CMD></MATRIX><MATRIX><KEY>*</KEY></MATRIX></COMMANDS>");
  seeds.push_back(Repeat("<N>", 97) + "<V>x</V>" + Repeat("</N>", 97) + "tail");
  return seeds;
}

// One to three edits, half of them just after a ">" so that inserted elements
// often land between elements and the document may stay well formed.
std::string Mutate(std::string text, Random& random) {
  const size_t steps = 1 + random.Below(3);
  for (size_t step = 0; step < steps; ++step) {
    size_t at = random.Below(text.size() + 1);
    if (random.Below(2) != 0) {
      const size_t right = text.find('>', at);
      if (right != std::string::npos) at = right + 1;
    }
    switch (random.Below(12)) {
      case 0:
        if (at < text.size()) text[at] = random.Byte();
        break;
      case 1:
        text.resize(at);
        break;
      case 2:
        text.insert(at, 1, "<>/"[random.Below(3)]);
        break;
      case 3: {
        const std::string name(250 + random.Below(12), 'n');
        text.insert(at, random.Below(2) != 0 ? "<" + name + ">v</" + name + ">" : "</" + name + ">");
        break;
      }
      case 4: {
        const size_t levels = 95 + random.Below(10);
        text.insert(at, Repeat("<D>", levels) + (random.Below(4) != 0 ? Repeat("</d>", levels) : ""));
        break;
      }
      case 5:
        text.erase(at, random.Below(40));
        break;
      case 6: {
        const size_t from = random.Below(text.size() + 1);
        text.insert(at, text.substr(from, random.Below(60)));
        break;
      }
      case 7:
        if (at < text.size() && text[at] >= 'A' && text[at] <= 'Z') text[at] = static_cast<char>(text[at] + 32);
        break;
      case 8:
        text.insert(at, 1, static_cast<char>(random.Below(2) != 0 ? 0 : 0xFF));
        break;
      case 9:
        text.insert(at, "<X>");
        break;
      case 10:
        text.insert(at, "<E> a&amp;b </e >");
        break;
      default:
        text.insert(at, " text & \"more\" ");
        break;
    }
  }
  return text;
}

bool Inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

constexpr std::array<std::string_view, 8> kStatusStarts = {
    "No Opening Tag",    "Un Matched Tags, Open:",          "XML End Of File ",
    "XML Name To Long ", "XML Right Before Left Error at ", "XML Left Before Right ",
    "XML Nesting Too Deep at ", "Reading XML Data File. Max(",
};

// Index into kStatusStarts, or kStatusStarts.size() for an unknown status.
size_t StatusKind(std::string_view status) {
  size_t kind = 0;
  while (kind < kStatusStarts.size() && !status.starts_with(kStatusStarts[kind])) ++kind;
  return kind;
}

// The checks below run hundreds of thousands of times, so they test plain
// conditions and report a broken one as text; the test asserts once per input.
#define EXPECT_OR_RETURN(condition) \
  if (!(condition)) return "failed: " #condition

// The contract of one XmlParseElement result over `text`.
std::string CheckElement(const XmlElement& element, std::string_view text) {
  if (!element.ok()) {
    EXPECT_OR_RETURN(StatusKind(element.status) < kStatusStarts.size());
    EXPECT_OR_RETURN(element.name.empty() && element.inner.empty() && element.rest.empty());
    return {};
  }
  EXPECT_OR_RETURN(Inside(element.inner, text) && Inside(element.rest, text));
  EXPECT_OR_RETURN(element.name.size() <= kXmlMaxNameLength);
  EXPECT_OR_RETURN(element.inner.data() > text.data() && element.inner.data()[-1] == '>');
  EXPECT_OR_RETURN(element.rest.data() + element.rest.size() == text.data() + text.size());
  // Between the inner text and the rest stands the closing tag.
  const char* closing = element.inner.data() + element.inner.size();
  const size_t closing_size = static_cast<size_t>(element.rest.data() - closing);
  EXPECT_OR_RETURN(closing_size >= 3 && closing[0] == '<' && closing[1] == '/' && closing[closing_size - 1] == '>');
  return {};
}

std::string CheckTokens(std::string_view text, size_t name_limit) {
  size_t position = 1;
  size_t calls = 0;
  std::string name;
  for (;;) {
    EXPECT_OR_RETURN(++calls <= text.size() + 2);
    size_t tag_start = 0;
    size_t tag_end = 0;
    const size_t before = position;
    switch (XmlNextTag(position, text, tag_start, name_limit, name, tag_end)) {
      case XmlTagCode::kOpen:
      case XmlTagCode::kClose:
        EXPECT_OR_RETURN(tag_start >= before && tag_start < tag_end && tag_end <= text.size());
        EXPECT_OR_RETURN(text[tag_start - 1] == '<' && text[tag_end - 1] == '>' && position == tag_end + 1);
        EXPECT_OR_RETURN(name.size() <= std::min(name_limit, kXmlMaxNameLength));
        for (char c : name) EXPECT_OR_RETURN(c < 'a' || c > 'z');
        EXPECT_OR_RETURN(name.empty() || (static_cast<unsigned char>(name.front()) > 32 &&
                                          static_cast<unsigned char>(name.back()) > 32));
        break;
      case XmlTagCode::kTagTooLong:
        EXPECT_OR_RETURN(tag_end - tag_start - 1 > kXmlMaxTagLength && position == tag_end + 1);
        break;
      case XmlTagCode::kRightBeforeLeft:
        EXPECT_OR_RETURN(position >= before && position <= text.size() && text[position - 1] == '>');
        ++position;  // step over the stray ">" to go on scanning
        break;
      case XmlTagCode::kLeftInsideTag:
        EXPECT_OR_RETURN(position > before && position <= text.size() && text[position - 1] == '<');
        break;
      case XmlTagCode::kEndOfText:
        EXPECT_OR_RETURN(position == text.size() + 1);
        return {};
      case XmlTagCode::kEmptyText:
        EXPECT_OR_RETURN(text.empty());
        return {};
    }
  }
}

std::string ReadValues(std::string_view text, std::string_view tag) {
  EXPECT_OR_RETURN(Inside(XmlTagText(tag, text), text) || XmlTagText(tag, text).empty());
  XmlReadStr(tag, text, "d");
  XmlReadInt(tag, text, 0);
  XmlReadFloat(tag, text, 0.0);
  XmlReadBool(tag, text, false);
  return {};
}

// Walks the children of an element that parsed: since the element's tags
// balance, every child parses and the walk ends on text without a tag.
std::string CheckWalk(std::string_view inner, int levels) {
  for (std::string_view rest = inner;;) {
    const XmlElement child = XmlParseElement(rest);
    if (std::string error = CheckElement(child, rest); !error.empty()) return error;
    if (!child.ok()) {
      EXPECT_OR_RETURN(child.status == "No Opening Tag");
      return {};
    }
    EXPECT_OR_RETURN(child.rest.size() < rest.size());
    if (std::string error = ReadValues(child.inner, "DESC"); !error.empty()) return error;
    if (levels > 1) {
      if (std::string error = CheckWalk(child.inner, levels - 1); !error.empty()) return error;
    }
    rest = child.rest;
  }
}

TEST(XmlRandomInput, MutatedDocuments) {
  const std::vector<std::string> seeds = SeedDocuments();
  for (const std::string& seed : seeds) ASSERT_TRUE(XmlParseElement(seed).ok());
  Random random(20240611);
  size_t parsed = 0;
  std::array<size_t, kStatusStarts.size() + 1> failures_by_kind{};
  const size_t inputs = testing::FuzzInputCount(kDefaultInputs);
  for (size_t i = 0; i < inputs; ++i) {
    const std::string input = Mutate(seeds[random.Below(seeds.size())], random);
    // An allocation of exactly the input's size, without the string's
    // terminator, lets AddressSanitizer catch a read one byte past the end.
    const std::vector<char> bytes(input.begin(), input.end());
    const std::string_view text(bytes.data(), bytes.size());

    const XmlElement root = XmlParseElement(text);
    std::string error = CheckElement(root, text);
    if (!root.ok()) ++failures_by_kind[StatusKind(root.status)];
    if (error.empty() && root.ok()) {
      ++parsed;
      error = CheckWalk(root.inner, 2);
    }
    if (error.empty() && i % 16 == 0) {
      // A parse that fits under a small cap gives what the default cap gives.
      const XmlElement capped = XmlParseElement(text, random.Below(24));
      error = CheckElement(capped, text);
      if (!capped.ok()) ++failures_by_kind[StatusKind(capped.status)];
      if (error.empty() && capped.ok() && (capped.inner.data() != root.inner.data() || capped.rest != root.rest)) {
        error = "the capped parse differs";
      }
    }
    if (error.empty()) error = CheckTokens(text, i % 3 == 0 ? kXmlMaxNameLength : 1 + random.Below(8));
    if (error.empty()) error = ReadValues(text, text.substr(random.Below(text.size() + 1), random.Below(4)));
    ASSERT_EQ(error, "") << "input " << i << ": " << ::testing::PrintToString(input);
  }
  // The mutations must leave a fair share of parseable documents, or the walk
  // goes untested, and must reach every way a parse can fail.
  EXPECT_GT(parsed, inputs / 10);
  for (size_t kind = 0; kind < kStatusStarts.size(); ++kind) {
    EXPECT_GT(failures_by_kind[kind], 0u) << kStatusStarts[kind];
  }
}

}  // namespace
}  // namespace dk6
