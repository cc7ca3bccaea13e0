#include "foundation/util/text.h"

#include <utility>

namespace dk6 {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(char a, char b) { return UpperChar(a) == UpperChar(b); }

std::string_view TrimRightView(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Offset of the first occurrence of part in text from offset from, ignoring
// the case of a-z; npos when absent. part must not be empty.
size_t FindNoCase(std::string_view text, std::string_view part, size_t from) {
  if (part.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + part.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < part.size() && SameNoCase(text[i + k], part[k])) ++k;
    if (k == part.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

std::string TrimText(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimRightText(std::string_view text) { return std::string(TrimRightView(text)); }

int PosNoCase(std::string_view part, std::string_view text) {
  part = TrimView(part);
  text = TrimView(text);
  if (part.empty()) return 0;
  size_t at = FindNoCase(text, part, 0);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void ReplaceChar(std::string& text, char a, char b) {
  for (char& c : text) {
    if (c == a) c = b;
  }
}

void ReplaceAllNoCase(std::string& text, std::string_view old_text, std::string_view new_text) {
  if (old_text.empty()) return;
  std::string result;
  size_t from = 0;
  for (;;) {
    size_t at = FindNoCase(text, old_text, from);
    if (at == std::string_view::npos) break;
    result.append(text, from, at - from);
    result.append(new_text);
    from = at + old_text.size();
  }
  if (from == 0) return;
  result.append(text, from, std::string::npos);
  text = std::move(result);
}

std::string StripChar(char mode, char c, std::string_view text) {
  if (TrimRightView(text).empty()) return {};
  const char m = UpperChar(mode);
  if (m == 'A') {
    std::string result;
    for (char t : text) {
      if (t != c) result.push_back(t);
    }
    return result;
  }
  if (m == 'B' || m == 'L') {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
  }
  if (m == 'B' || m == 'R') {
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
  }
  return std::string(text);
}

std::string DigitsBetween(std::string_view text, char start, char end) {
  size_t at = text.find(start);
  if (at == std::string_view::npos) return {};
  std::string digits;
  for (size_t i = at + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == end) return digits;
    if (c < '0' || c > '9') return {};
    digits.push_back(c);
  }
  return {};
}

std::string ScrambleString(std::string_view text) {
  constexpr size_t kKeyLength = sizeof(kScrambleKey) - 1;
  std::string result(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Position i + 1 counted from 1 takes key character ((i + 1) mod 63) + 1.
    auto key = static_cast<unsigned char>(kScrambleKey[(i + 1) % kKeyLength]);
    auto byte = static_cast<unsigned char>(text[i]);
    result[i] = static_cast<char>(byte ^ static_cast<unsigned char>(~key));
  }
  return result;
}

}  // namespace dk6
