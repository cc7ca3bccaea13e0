#include "platform/os/name_match.h"

namespace dk6::os {
namespace {

// Case folding of a-z only: names are bytes, and locale rules would change
// what matches from one machine to the next.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain "*" and "?" matching. On a mismatch only the most recent "*" is
// widened by one character: an earlier "*" can never help where a later one
// failed, so the work stays O(name x mask) even for masks like "*a*a*a*b".
bool Glob(std::string_view name, std::string_view mask) {
  size_t n = 0;
  size_t m = 0;
  size_t star = std::string_view::npos;  // mask position after the last "*"
  size_t star_name = 0;                  // name position that "*" reaches to
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = ++m;
      star_name = n;
    } else if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (Glob(name, mask)) return true;
  // A trailing ".*" may match nothing at all, as on Windows.
  if (mask.ends_with(".*")) return Glob(name, mask.substr(0, mask.size() - 2));
  // A trailing lone "." stands for "no extension".
  if (mask.ends_with('.')) {
    return name.find('.') == std::string_view::npos && Glob(name, mask.substr(0, mask.size() - 1));
  }
  return false;
}

}  // namespace dk6::os
