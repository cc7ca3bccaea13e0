#include "platform/db/filter/sql_expression.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace dk6::db::filter {

namespace {

// Longer AND/OR chains are split into parenthesised groups: SQLite builds a
// chain as a left-deep tree, one level per operand.
constexpr size_t kMaxChainLength = 64;

// Parser stack the right operand of a binary operator costs on top of its
// own: the left operand and the operator wait on the stack meanwhile.
// (Calibrated against SQLite 3.40, as are the costs below.)
constexpr int kPendingOperator = 2;

// The piece as an operand of an operator of the given precedence.
SqlExpr Operand(const SqlExpr& piece, SqlPrecedence context) {
  if (piece.precedence > context) return piece;
  return {"(" + piece.text + ")", SqlPrecedence::kAtom, piece.height, piece.stack + 1};
}

SqlExpr Binary(const SqlExpr& a, std::string_view op, const SqlExpr& b, SqlPrecedence precedence) {
  return {a.text + " " + std::string(op) + " " + b.text, precedence, std::max(a.height, b.height) + 1,
          std::max(a.stack, b.stack + kPendingOperator)};
}

}  // namespace

SqlExpr Column(std::string_view declared_name) {
  std::string quoted = "\"";
  for (char c : declared_name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return {quoted + "\"", SqlPrecedence::kAtom, 1, 1};
}

SqlExpr Constant(std::string_view sql) { return {std::string(sql), SqlPrecedence::kAtom, 1, 1}; }

SqlExpr Call(std::string_view function, const std::vector<SqlExpr>& arguments) {
  SqlExpr call{std::string(function) + "(", SqlPrecedence::kAtom, 1, 1};
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) call.text += ", ";
    call.text += arguments[i].text;
    call.height = std::max(call.height, arguments[i].height + 1);
    // The name, "(" and the arguments before this one wait on the stack.
    call.stack = std::max(call.stack, arguments[i].stack + 3 + static_cast<int>(i));
  }
  call.text += ")";
  return call;
}

SqlExpr Cast(const SqlExpr& value, std::string_view type) {
  return {"CAST(" + value.text + " AS " + std::string(type) + ")", SqlPrecedence::kAtom, value.height + 1,
          value.stack + 2};
}

SqlExpr Plus(const SqlExpr& left, const SqlExpr& right) {
  return Binary(Operand(left, SqlPrecedence::kSum), "+", Operand(right, SqlPrecedence::kSum), SqlPrecedence::kSum);
}

SqlExpr Compare(const SqlExpr& left, std::string_view op, const SqlExpr& right) {
  return Binary(Operand(left, SqlPrecedence::kCompare), op, Operand(right, SqlPrecedence::kCompare),
                SqlPrecedence::kCompare);
}

SqlExpr Not(const SqlExpr& condition) {
  const SqlExpr a = Operand(condition, SqlPrecedence::kAnd);
  return {"NOT " + a.text, SqlPrecedence::kNot, a.height + 1, a.stack + 1};
}

SqlExpr Case(const SqlExpr& when, const SqlExpr& then, const SqlExpr& otherwise) {
  return {"CASE WHEN " + when.text + " THEN " + then.text + " ELSE " + otherwise.text + " END", SqlPrecedence::kAtom,
          std::max({when.height, then.height, otherwise.height}) + 1,
          std::max({when.stack + 3, then.stack + 4, otherwise.stack + 4})};
}

SqlExpr Join(std::vector<SqlExpr> parts, SqlPrecedence and_or) {
  if (parts.size() == 1) return std::move(parts.front());
  if (parts.size() > kMaxChainLength) {
    std::vector<SqlExpr> groups;
    for (size_t start = 0; start < parts.size(); start += kMaxChainLength) {
      const auto first = parts.begin() + static_cast<std::ptrdiff_t>(start);
      const auto last = first + static_cast<std::ptrdiff_t>(std::min(kMaxChainLength, parts.size() - start));
      groups.push_back(Join({std::make_move_iterator(first), std::make_move_iterator(last)}, and_or));
    }
    return Join(std::move(groups), and_or);
  }
  // Every operand but the first is parsed with the chain so far waiting on
  // the stack, so the operand that needs the most stack goes first. The
  // order of AND/OR operands does not change the result.
  const auto deepest = std::max_element(parts.begin(), parts.end(),
                                        [](const SqlExpr& a, const SqlExpr& b) { return a.stack < b.stack; });
  std::rotate(parts.begin(), deepest, deepest + 1);
  const std::string joiner = and_or == SqlPrecedence::kAnd ? " AND " : " OR ";
  // Nested chains keep their parentheses so the tree is as high as estimated.
  SqlExpr chain = Operand(parts.front(), and_or);
  chain.precedence = and_or;
  for (size_t i = 1; i < parts.size(); ++i) {
    const SqlExpr part = Operand(parts[i], and_or);
    chain.text += joiner + part.text;
    chain.height = std::max(chain.height, part.height) + 1;
    chain.stack = std::max(chain.stack, part.stack + kPendingOperator);
  }
  return chain;
}

bool SqlParameters::Bind(const SqlValue& value, SqlExpr& placeholder) {
  auto found = numbers_.find(value);
  int number = 0;
  if (found != numbers_.end()) {
    number = found->second;
  } else {
    if (static_cast<long long>(first_number_) + static_cast<long long>(values_.size()) > kMaxParameterNumber) {
      return false;
    }
    number = first_number_ + static_cast<int>(values_.size());
    values_.push_back(value);
    numbers_.emplace(value, number);
  }
  placeholder = {"?" + std::to_string(number), SqlPrecedence::kAtom, 1, 1};
  return true;
}

}  // namespace dk6::db::filter
