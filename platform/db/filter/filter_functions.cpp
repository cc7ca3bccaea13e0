// The functions a filter may call: DTOS, which the system's own filters use,
// and a small xBase subset for filters written at workstations. Text
// functions work on bytes: positions and lengths count bytes, upper-casing
// touches a-z only.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/text.h"
#include "platform/db/filter/filter_messages.h"
#include "platform/db/filter/filter_operand.h"
#include "platform/db/filter/filter_values.h"

namespace dk6::db::filter {

namespace {

// STR without a length gives ten characters, as in xBase.
constexpr int64_t kDefaultStrLength = 10;
constexpr int64_t kMaxStrLength = 255;
constexpr int64_t kMaxStrDecimals = 15;
constexpr int64_t kMaxTextPosition = 1000000;

struct CallSite {
  const Node& node;
  std::string name;  // upper-case
  CompilerServices& compiler;

  const Node& Argument(size_t index) const { return node.children[index]; }
  size_t Count() const { return node.children.size(); }

  Operand Typed(size_t index, ValueType wanted) const {
    Operand value = compiler.Value(Argument(index));
    if (value.type != wanted) {
      ThrowTypeMismatch(Argument(index).position,
                        name + " needs a " + TypeName(wanted) + " value as argument " + std::to_string(index + 1) +
                            ", but " + QuoteToken(Argument(index).source) + " is " + TypeName(value.type));
    }
    return value;
  }

  // Lengths and positions are whole-number constants, so they are checked
  // here rather than left to the database.
  int64_t WholeNumber(size_t index, int64_t low, int64_t high) const {
    const Node& argument = Argument(index);
    if (argument.kind == NodeKind::kNumber) {
      const SqlValue value = *NumberLiteralValue(argument.text);
      const auto* whole = std::get_if<int64_t>(&value);
      if (whole != nullptr && *whole >= low && *whole <= high) return *whole;
    }
    ThrowSyntax(argument.position, name + " needs a whole number from " + std::to_string(low) + " to " +
                                       std::to_string(high) + " as argument " + std::to_string(index + 1) + ", not " +
                                       QuoteToken(argument.source));
  }

  SqlExpr Bound(int64_t value) const { return compiler.Bind(value, node.position); }
};

Operand CharResult(SqlExpr sql, bool trimmed, bool blob = false) {
  Operand result;
  result.type = ValueType::kChar;
  result.sql = std::move(sql);
  result.trimmed = trimmed;
  result.blob = blob;
  return result;
}

SqlExpr AsBlob(const Operand& text) { return text.blob ? text.sql : Cast(text.sql, "BLOB"); }

// SQLite's substr gives NULL for an empty BLOB; the empty text stands in.
Operand ByteSubstring(const Operand& text, std::vector<SqlExpr> bounds) {
  bounds.insert(bounds.begin(), AsBlob(text));
  return CharResult(Call("coalesce", {Call("substr", bounds), Constant("''")}), false, true);
}

// 8 digits, or 8 blanks for an empty date, which sorts it below every date.
Operand Dtos(const CallSite& call) {
  const Operand date = call.Typed(0, ValueType::kDate);
  const SqlExpr digits =
      Call("substr", {Cast(Plus(date.sql, Constant("100000000")), "TEXT"), Constant("2"), Constant("8")});
  return CharResult(Case(Compare(date.sql, "=", Constant("0")), Constant("'        '"), digits), false);
}

Operand Upper(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  return CharResult(Call("upper", {text.sql}), text.trimmed);
}

Operand RightTrim(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  return CharResult(Call("rtrim", {text.sql, Constant("' '")}), true);
}

Operand LeftTrim(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  return CharResult(Call("ltrim", {text.sql, Constant("' '")}), text.trimmed);
}

Operand AllTrim(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  return CharResult(Call("trim", {text.sql, Constant("' '")}), true);
}

Operand Left(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  const int64_t count = call.WholeNumber(1, 0, kMaxTextPosition);
  return ByteSubstring(text, {Constant("1"), call.Bound(count)});
}

// SUBSTR(text, start[, count]); start 0 counts as 1, as in xBase.
Operand Substr(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  const int64_t start = std::max<int64_t>(1, call.WholeNumber(1, 0, kMaxTextPosition));
  std::vector<SqlExpr> bounds{call.Bound(start)};
  if (call.Count() == 3) bounds.push_back(call.Bound(call.WholeNumber(2, 0, kMaxTextPosition)));
  return ByteSubstring(text, std::move(bounds));
}

// The leading number of the text, 0 when there is none.
Operand Val(const CallSite& call) {
  const Operand text = call.Typed(0, ValueType::kChar);
  Operand result;
  result.type = ValueType::kNumeric;
  result.sql = Cast(text.sql, "NUMERIC");
  return result;
}

// STR(number[, length[, decimals]]): right-aligned in `length` characters;
// asterisks when the number does not fit. A field's own length and decimals
// are the defaults.
Operand Str(const CallSite& call) {
  const Operand number = call.Typed(0, ValueType::kNumeric);
  int64_t length = kDefaultStrLength;
  int64_t decimals = 0;
  if (call.Count() == 1 && number.field != nullptr && number.field->length > 0) {
    length = std::min<int64_t>(number.field->length, kMaxStrLength);
    decimals = std::min<int64_t>(number.field->decimals, kMaxStrDecimals);
  }
  if (call.Count() >= 2) length = call.WholeNumber(1, 1, kMaxStrLength);
  if (call.Count() == 3) decimals = call.WholeNumber(2, 0, kMaxStrDecimals);
  const SqlExpr width = call.Bound(length);
  const SqlExpr text = Call("printf", {Constant("'%*.*f'"), width, call.Bound(decimals), number.sql});
  const SqlExpr stars =
      Call("replace", {Call("printf", {Constant("'%*s'"), width, Constant("''")}), Constant("' '"), Constant("'*'")});
  return CharResult(Case(Compare(Call("length", {text}), ">", width), stars, text), true);
}

// True for blank text, zero, the empty date and .F.
Operand Empty(const CallSite& call) {
  const Operand value = call.compiler.Value(call.Argument(0));
  Operand result;
  switch (value.type) {
    case ValueType::kChar:
      result.sql =
          Compare(value.trimmed ? value.sql : Call("rtrim", {value.sql, Constant("' '")}), "=", Constant("''"));
      break;
    case ValueType::kNumeric:
    case ValueType::kDate:
      result.sql = Compare(value.sql, "=", Constant("0"));
      break;
    case ValueType::kLogical:
      result.sql = Not(value.sql);
      break;
  }
  return result;
}

struct Function {
  const char* name;
  size_t min_arguments;
  size_t max_arguments;
  Operand (*compile)(const CallSite&);
};

constexpr Function kFunctions[] = {
    {"DTOS", 1, 1, Dtos},      {"UPPER", 1, 1, Upper},     {"TRIM", 1, 1, RightTrim}, {"RTRIM", 1, 1, RightTrim},
    {"LTRIM", 1, 1, LeftTrim}, {"ALLTRIM", 1, 1, AllTrim}, {"LEFT", 2, 2, Left},      {"SUBSTR", 2, 3, Substr},
    {"VAL", 1, 1, Val},        {"STR", 1, 3, Str},         {"EMPTY", 1, 1, Empty},
};

std::string ArgumentCount(size_t count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

}  // namespace

Operand CompileCall(const Node& call, CompilerServices& compiler) {
  const CallSite site{call, UpperText(call.text), compiler};
  for (const Function& function : kFunctions) {
    if (site.name != function.name) continue;
    if (call.children.size() < function.min_arguments || call.children.size() > function.max_arguments) {
      const std::string wanted =
          function.min_arguments == function.max_arguments
              ? ArgumentCount(function.min_arguments)
              : std::to_string(function.min_arguments) + " to " + ArgumentCount(function.max_arguments);
      ThrowSyntax(call.position, site.name + " takes " + wanted + " but " + QuoteToken(call.source) + " has " +
                                     std::to_string(call.children.size()));
    }
    return function.compile(site);
  }
  ThrowUnknownFunction(call.position, call.text);
}

}  // namespace dk6::db::filter
