// Pieces of the SQL condition a filter compiles to. Each piece knows how
// tightly it binds, so parentheses are written only where needed, and how
// deep it makes SQLite's expression tree and how much of its parser stack it
// needs, so a filter the database would refuse to prepare is refused here
// with a clear message.
//
// Only our own SQL is ever written as text: quoted declared column names,
// operators, function names and constants of this compiler. Every value that
// comes from a filter is a bound parameter.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace dk6::db::filter {

// SQL operator precedence, loosest first (the same order in SQLite and
// PostgreSQL for the operators used here).
enum class SqlPrecedence { kOr, kAnd, kNot, kCompare, kSum, kAtom };

struct SqlExpr {
  std::string text;
  SqlPrecedence precedence = SqlPrecedence::kAtom;
  int height = 1;  // nodes on the longest path of the expression tree
  int stack = 1;   // parser stack entries held at the deepest point
};

// SQLite refuses expression trees deeper than 1000 and, in 3.40, has a parser
// stack of 100 entries, part of which the statement around the filter uses.
inline constexpr int kMaxSqlHeight = 900;
inline constexpr int kMaxSqlStack = 70;
// SQLite's default limit on parameter numbers.
inline constexpr int kMaxParameterNumber = 32766;

SqlExpr Column(std::string_view declared_name);
SqlExpr Constant(std::string_view sql);  // a constant of this compiler, never filter text
SqlExpr Call(std::string_view function, const std::vector<SqlExpr>& arguments);
SqlExpr Cast(const SqlExpr& value, std::string_view type);
SqlExpr Plus(const SqlExpr& left, const SqlExpr& right);
SqlExpr Compare(const SqlExpr& left, std::string_view op, const SqlExpr& right);
SqlExpr Not(const SqlExpr& condition);
SqlExpr Case(const SqlExpr& when, const SqlExpr& then, const SqlExpr& otherwise);
// Joins two or more conditions with AND (kAnd) or OR (kOr).
SqlExpr Join(std::vector<SqlExpr> parts, SqlPrecedence and_or);

// The parameters of one compiled filter, numbered from a given first number.
// Equal values share one parameter.
class SqlParameters {
 public:
  explicit SqlParameters(int first_number) : first_number_(first_number) {}

  // The placeholder of the value; false when the numbers would pass
  // kMaxParameterNumber.
  bool Bind(const SqlValue& value, SqlExpr& placeholder);

  std::vector<SqlValue> Take() { return std::move(values_); }

 private:
  int first_number_;
  std::vector<SqlValue> values_;
  std::map<SqlValue, int> numbers_;
};

}  // namespace dk6::db::filter
