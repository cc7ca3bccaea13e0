// Error texts of the filter compiler. They name the offending token and its
// position; the token is shown escaped because the filter may come from an
// outside file and the message goes into logs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/db/filter/filter_compiler.h"

namespace dk6::db::filter {

// The token between quotes (single ones when it holds double quotes), cut to
// a readable length, with control bytes, the quote, backslashes and bytes
// above 0x7E written as \xNN.
std::string QuoteToken(std::string_view token);

[[noreturn]] void ThrowSyntax(size_t position, const std::string& what);
[[noreturn]] void ThrowUnknownField(size_t position, std::string_view name);
[[noreturn]] void ThrowUnknownFunction(size_t position, std::string_view name);
[[noreturn]] void ThrowTypeMismatch(size_t position, const std::string& what);

}  // namespace dk6::db::filter
