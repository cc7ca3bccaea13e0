#include "foundation/xml/xml_reader.h"

#include <array>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

struct Entity {
  std::string_view text;
  char value;
};

// No entity contains a second "&" and no decoded character is part of an
// entity, so one left-to-right pass gives the same text as replacing
// "&apos;", "&quot;", "&gt;", "&lt;" and then "&amp;" throughout, in that order:
// "&amp;lt;" reads as "&lt;", never as "<".
constexpr std::array<Entity, 5> kEntities{{
    {"&apos;", '\''},
    {"&quot;", '"'},
    {"&gt;", '>'},
    {"&lt;", '<'},
    {"&amp;", '&'},
}};

std::string Unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      result.append(text.substr(i));
      break;
    }
    result.append(text.substr(i, amp - i));
    i = amp + 1;
    char decoded = '&';
    for (const Entity& entity : kEntities) {
      if (text.substr(amp).starts_with(entity.text)) {
        decoded = entity.value;
        i = amp + entity.text.size();
        break;
      }
    }
    result += decoded;
  }
  return result;
}

}  // namespace

std::string_view XmlTagText(std::string_view tag, std::string_view text) {
  std::string open;
  open.reserve(tag.size() + 3);
  open += '<';
  open += tag;
  open += '>';
  std::string close = open;
  close.insert(1, 1, '/');
  size_t open_at = text.find(open);
  if (open_at == std::string_view::npos) return {};
  size_t close_at = text.find(close);
  size_t begin = open_at + open.size();
  if (close_at == std::string_view::npos || close_at < begin) return {};
  return text.substr(begin, close_at - begin);
}

std::string XmlReadStr(std::string_view tag, std::string_view text, std::string_view default_value) {
  std::string_view raw = XmlTagText(tag, text);
  if (raw.empty()) return std::string(default_value);
  return Unescape(raw);
}

int32_t XmlReadInt(std::string_view tag, std::string_view text, int32_t default_value) {
  std::string_view raw = XmlTagText(tag, text);
  if (raw.empty()) return default_value;
  return StrToIntDelphi(raw).value_or(default_value);
}

double XmlReadFloat(std::string_view tag, std::string_view text, double default_value) {
  std::string_view raw = XmlTagText(tag, text);
  if (raw.empty()) return default_value;
  return TextToFloat(raw).value_or(default_value);
}

bool XmlReadBool(std::string_view tag, std::string_view text, bool default_value) {
  std::string_view raw = XmlTagText(tag, text);
  if (raw.empty()) return default_value;
  return XmlStrToBool(raw);
}

bool XmlStrToBool(std::string_view text) {
  const std::string word = UpperText(TrimText(text));
  return word == "Y" || word == "YES" || word == "TRUE";
}

int32_t XmlStrToInt(std::string_view text) { return StrToIntDelphi(text).value_or(0); }

}  // namespace dk6
