// What the compiler knows about a compiled part of a filter, and the
// services the function library needs from the compiler.
#pragma once

#include <string>

#include "platform/db/filter/filter_syntax_tree.h"
#include "platform/db/filter/sql_expression.h"
#include "platform/db/schema.h"

namespace dk6::db::filter {

enum class ValueType { kChar, kNumeric, kDate, kLogical };

// "Char", "Numeric", "Date", "Logical".
const char* TypeName(ValueType type);

struct Operand {
  ValueType type = ValueType::kLogical;
  SqlExpr sql;                       // kLogical: a condition
  bool trimmed = true;               // kChar: never ends in a blank, so it compares without rtrim
  bool blob = false;                 // kChar: a BLOB (or the empty text) from a byte-wise substr
  const FieldInfo* field = nullptr;  // set when the operand is a plain field
};

class CompilerServices {
 public:
  virtual ~CompilerServices() = default;
  virtual Operand Value(const Node& node) = 0;
  virtual SqlExpr Bind(const SqlValue& value, size_t position) = 0;
};

// Compiles a function call (node kind kCall). Throws FilterError.
Operand CompileCall(const Node& call, CompilerServices& compiler);

}  // namespace dk6::db::filter
