#include "platform/db/filter/filter_messages.h"

#include <cstdio>

namespace dk6::db::filter {

namespace {
constexpr size_t kShownTokenBytes = 40;
}  // namespace

std::string QuoteToken(std::string_view token) {
  const std::string_view shown_part = token.substr(0, kShownTokenBytes);
  // Tokens that hold double quotes (text values) read best in single quotes.
  const bool has_double = shown_part.find('"') != std::string_view::npos;
  const char quote = has_double && shown_part.find('\'') == std::string_view::npos ? '\'' : '"';
  std::string shown(1, quote);
  for (char c : shown_part) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || byte == '\\' || c == quote) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  if (token.size() > kShownTokenBytes) shown += "...";
  return shown + quote;
}

void ThrowSyntax(size_t position, const std::string& what) {
  throw FilterError(FilterErrorKind::kSyntax,
                    "Filter syntax error at position " + std::to_string(position) + ": " + what);
}

void ThrowUnknownField(size_t position, std::string_view name) {
  throw FilterError(FilterErrorKind::kUnknownField,
                    "Unknown field " + QuoteToken(name) + " in filter at position " + std::to_string(position));
}

void ThrowUnknownFunction(size_t position, std::string_view name) {
  throw FilterError(FilterErrorKind::kUnknownFunction,
                    "Unknown function " + QuoteToken(name) + " in filter at position " + std::to_string(position));
}

void ThrowTypeMismatch(size_t position, const std::string& what) {
  throw FilterError(FilterErrorKind::kTypeMismatch,
                    "Filter type mismatch at position " + std::to_string(position) + ": " + what);
}

}  // namespace dk6::db::filter
