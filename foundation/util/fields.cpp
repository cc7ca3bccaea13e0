#include "foundation/util/fields.h"

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

// Field index (from 0) of the text split at the separator; empty when the
// text has fewer fields.
std::string_view NthField(std::string_view text, int index, char separator) {
  size_t start = 0;
  for (int field = 0;; ++field) {
    size_t stop = text.find(separator, start);
    if (field == index) {
      return stop == std::string_view::npos ? text.substr(start) : text.substr(start, stop - start);
    }
    if (stop == std::string_view::npos) return {};
    start = stop + 1;
  }
}

}  // namespace

std::string GetDelimitedField(std::string_view text, int n, char delimiter) {
  if (n < 1 || n > kMaxDelimitedFields || TrimView(text).empty()) return {};
  return std::string(NthField(text, n - 1, delimiter));
}

std::string GetCaretField(std::string_view text, int n) {
  if (n < 0) return {};
  return std::string(NthField(text, n, '^'));
}

int32_t GetCaretFieldNum(std::string_view text, int n) { return SafeStrToInt(GetCaretField(text, n)); }

}  // namespace dk6
