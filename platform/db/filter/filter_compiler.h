// The filter language of the table engine, compiled to a SQL condition.
//
// Filters arrive as text: built by the server and the console, and verbatim
// from workstation request files. The text is parsed by our own parser and
// turned into a SQL boolean expression whose only identifiers are quoted,
// declared field names and whose every literal is a bound parameter, so no
// part of the filter text ever reaches SQL as text.
//
// The language: comparisons (= == <> != # < <= > >=) of fields, texts in
// "..." or '...', numbers, NULL, .T. and .F.; joined by AND/.AND., OR/.OR.,
// NOT/.NOT./! and parentheses; names and keywords in any case. Char values
// compare byte-wise without trailing blanks, "=" exactly, except that a text
// ending in "*" after "=" or "<>" is a prefix. NULL is the empty value of the
// other side. Functions: DTOS, UPPER, TRIM, RTRIM, LTRIM, ALLTRIM, LEFT,
// SUBSTR, VAL, STR and EMPTY; lengths and positions are whole-number
// constants and count bytes. Details in filter_compiler.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace dk6::db {

enum class FilterErrorKind {
  kSyntax,        // malformed expression
  kUnknownField,  // a name that is not a declared field
  kUnknownFunction,
  kTypeMismatch,  // e.g. a non-numeric text compared with a Numeric field
};

class FilterError : public std::runtime_error {
 public:
  FilterError(FilterErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  FilterErrorKind kind() const { return kind_; }

 private:
  FilterErrorKind kind_;
};

struct CompiledFilter {
  std::string where_sql;             // e.g. ("STATUS" = ?1 AND ...)
  std::vector<SqlValue> bindings;    // bound in order, numbered from first_parameter
};

// Compiles `text` against the declared `fields`. Parameters are numbered
// ?N from `first_parameter` so the caller can put its own parameters before
// them; equal values share one number. The condition comes in parentheses,
// so the caller can AND its own condition to it. An empty or blank text
// compiles to "1". Throws FilterError; std::invalid_argument when
// `first_parameter` is outside 1..32766.
CompiledFilter CompileFilter(std::string_view text, const std::vector<FieldInfo>& fields,
                             int first_parameter = 1);

}  // namespace dk6::db
