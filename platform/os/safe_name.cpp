#include "platform/os/safe_name.h"

namespace dk6::os {
namespace {

bool IsSafeByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '.' || c == '-';
}

}  // namespace

std::string SafeNamePart(std::string_view text, bool* changed) {
  std::string safe;
  safe.reserve(text.size());
  for (const char c : text) safe += IsSafeByte(c) ? c : '_';
  // "." and ".." would name this folder or its parent.
  if (!safe.empty() && safe.find_first_not_of('.') == std::string::npos) safe.assign(safe.size(), '_');
  if (changed) *changed = safe != text;
  return safe;
}

}  // namespace dk6::os
