#include "foundation/xml/xml_writer.h"

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

std::string Element(std::string_view tag, std::string_view body, std::string_view line_end) {
  std::string line;
  line.reserve(2 * tag.size() + body.size() + 5 + line_end.size());
  line += '<';
  line += tag;
  line += '>';
  line += body;
  line += "</";
  line += tag;
  line += '>';
  line += line_end;
  return line;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      case '\'': result += "&apos;"; break;
      default: result += c; break;
    }
  }
  return result;
}

std::string XmlStrTag(std::string_view tag, std::string_view value, bool skip_blank) {
  if (skip_blank && TrimText(value).empty()) return {};
  return Element(tag, XmlEscape(value), "\r\n");
}

std::string XmlIntTag(std::string_view tag, int64_t value) { return Element(tag, IntToText(value), "\r\n"); }

std::string XmlFloatTag(std::string_view tag, double value) { return Element(tag, FloatToText(value), "\r\n"); }

std::string XmlBoolTag(std::string_view tag, bool flag) {
  return flag ? Element(tag, "TRUE", " \r\n") : Element(tag, "FALSE", "\r\n");
}

}  // namespace dk6
