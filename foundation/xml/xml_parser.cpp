#include "foundation/xml/xml_parser.h"

#include <algorithm>
#include <array>

#include "foundation/util/text.h"
#include "platform/os/name_match.h"

namespace dk6 {
namespace {

std::string At(std::string_view message, size_t position) {
  return std::string(message) + std::to_string(position);
}

// XmlNextTag without the upper-casing: the name is left as a view into the
// text, cut and trimmed, so the element parser compares names without
// copying them.
XmlTagCode ScanTag(size_t& position, std::string_view text, size_t& tag_start, size_t name_limit,
                   std::string_view& name, size_t& tag_end) {
  name = {};
  if (text.empty()) return XmlTagCode::kEmptyText;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  auto position_of = [begin](const char* p) { return static_cast<size_t>(p - begin) + 1; };

  const char* p = begin + std::min(position == 0 ? 0 : position - 1, text.size());
  while (p < end && *p != '<' && *p != '>') ++p;
  if (p == end) {
    position = position_of(end);
    return XmlTagCode::kEndOfText;
  }
  if (*p == '>') {
    position = position_of(p);
    return XmlTagCode::kRightBeforeLeft;
  }
  const char* const open = p;
  tag_start = position_of(open);

  ++p;
  while (p < end && *p != '>' && *p != '<') ++p;
  if (p == end) {
    position = position_of(end);
    return XmlTagCode::kEndOfText;
  }
  if (*p == '<') {
    position = position_of(p);
    return XmlTagCode::kLeftInsideTag;
  }
  tag_end = position_of(p);
  position = tag_end + 1;

  std::string_view inside(open + 1, static_cast<size_t>(p - open - 1));
  if (inside.size() > kXmlMaxTagLength) return XmlTagCode::kTagTooLong;
  const bool closing = !inside.empty() && inside.front() == '/';
  if (closing) inside.remove_prefix(1);
  inside = inside.substr(0, std::min({inside.size(), kXmlMaxNameLength, name_limit}));
  name = TrimView(inside);
  return closing ? XmlTagCode::kClose : XmlTagCode::kOpen;
}

}  // namespace

XmlTagCode XmlNextTag(size_t& position, std::string_view text, size_t& tag_start, size_t name_limit,
                      std::string& name, size_t& tag_end) {
  std::string_view raw;
  const XmlTagCode code = ScanTag(position, text, tag_start, name_limit, raw, tag_end);
  name = UpperText(raw);
  return code;
}

XmlElement XmlParseElement(std::string_view text, size_t max_tokens) {
  XmlElement result;
  size_t position = 1;
  size_t tag_start = 0;
  size_t tag_end = 0;
  std::string_view name;
  if (ScanTag(position, text, tag_start, kXmlMaxNameLength, name, tag_end) != XmlTagCode::kOpen) {
    result.status = "No Opening Tag";
    return result;
  }
  std::array<std::string_view, kXmlMaxDepth> open_names;
  open_names[0] = name;
  size_t depth = 1;
  const size_t inner_begin = tag_end;  // 0-based index just past the root's ">"

  for (size_t tokens = 0; tokens < max_tokens; ++tokens) {
    switch (ScanTag(position, text, tag_start, kXmlMaxNameLength, name, tag_end)) {
      case XmlTagCode::kOpen:
        if (depth == kXmlMaxDepth) {
          result.status = At("XML Nesting Too Deep at ", position);
          return result;
        }
        open_names[depth++] = name;
        break;
      case XmlTagCode::kClose:
        if (!os::SameNameNoCase(name, open_names[depth - 1])) {
          result.status = "Un Matched Tags, Open:" + UpperText(open_names[depth - 1]) + " Close:" + UpperText(name);
          return result;
        }
        if (depth > 1) {
          --depth;
          break;
        }
        result.name = UpperText(name);
        result.inner = text.substr(inner_begin, tag_start - 1 - inner_begin);
        result.rest = text.substr(tag_end);
        result.status = kXmlOk;
        return result;
      case XmlTagCode::kEndOfText:
        result.status = "XML End Of File ";
        return result;
      case XmlTagCode::kRightBeforeLeft:
        result.status = At("XML Right Before Left Error at ", position);
        return result;
      case XmlTagCode::kLeftInsideTag:
        result.status = At("XML Left Before Right ", position);
        return result;
      case XmlTagCode::kTagTooLong:
        result.status = At("XML Name To Long ", position);
        return result;
      default:
        result.status = At("XML Parse Error at ", position);
        return result;
    }
  }
  const std::string cap = std::to_string(max_tokens);
  result.status = "Reading XML Data File. Max(" + cap + ") Records Reached:" + cap;
  return result;
}

}  // namespace dk6
