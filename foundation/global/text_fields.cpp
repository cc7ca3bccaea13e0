#include "foundation/global/text_fields.h"

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

std::string QuotedField(std::string_view line, int n, char separator) {
  if (n < 0) return {};
  std::string field;
  int index = 0;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      if (index == n) return field;
      ++index;
      field.clear();
    } else {
      field += c;
    }
  }
  return index == n ? field : std::string();
}

}  // namespace

std::string GetHashKeyValue(std::string_view key, std::string_view text) {
  const std::string pairs = "#" + std::string(text) + "#";
  const std::string wanted = "#" + std::string(key) + "=";
  const size_t at = pairs.find(wanted);
  if (at == std::string::npos) return {};
  const size_t begin = at + wanted.size();
  return pairs.substr(begin, pairs.find('#', begin) - begin);
}

std::string GetCSVField(std::string_view line, int n) { return QuotedField(line, n, ','); }
std::string GetPipeField(std::string_view line, int n) { return QuotedField(line, n, '|'); }
std::string GetDashField(std::string_view line, int n) { return QuotedField(line, n, '-'); }

std::string GetColonField(std::string_view text, int n) {
  if (n < 0) return {};
  size_t start = 0;
  for (int field = 0; field < n; ++field) {
    start = text.find(':', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  return std::string(text.substr(start, text.find(':', start) - start));
}

std::string GetKeyValue(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  const size_t at = text.find(UpperText(key));
  if (at == std::string_view::npos) return {};
  const size_t begin = at + key.size();
  return std::string(text.substr(begin, text.find_first_of("\r\n", begin) - begin));
}

int32_t GetKeyValueInt(std::string_view text, std::string_view key) {
  return SafeStrToInt(TrimView(GetKeyValue(text, key)));
}

}  // namespace dk6
