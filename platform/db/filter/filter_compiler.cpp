// Names, types and comparison rules of the filter language, and the SQL each
// part becomes.
//
// Comparison rules (xBase-like, over the engine's storage forms):
// - Char compares byte-wise and ignores trailing blanks on both sides; "="
//   and "==" are exact, except that a text ending in "*" after "=" (or "<>")
//   is a prefix: NAME = "Smi*" holds for every name starting with "Smi".
// - NULL is the empty value of the other side: '' for Char, 0 for Numeric
//   and Date, .F. for Logical.
// - A Char side against a number compares with the number's decimal text;
//   a Numeric side against a text converts the text; a Date side against a
//   text reads it as MM/DD/YYYY or YYYYMMDD. Anything else must be of one type.
#include "platform/db/filter/filter_compiler.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/filter/filter_messages.h"
#include "platform/db/filter/filter_operand.h"
#include "platform/db/filter/filter_syntax_tree.h"
#include "platform/db/filter/filter_values.h"
#include "platform/db/filter/sql_expression.h"

namespace dk6::db {

namespace filter {

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::kChar:
      return "Char";
    case ValueType::kNumeric:
      return "Numeric";
    case ValueType::kDate:
      return "Date";
    case ValueType::kLogical:
      return "Logical";
  }
  return "?";
}

namespace {

bool IsLiteral(const Node& node) {
  return node.kind == NodeKind::kText || node.kind == NodeKind::kNumber || node.kind == NodeKind::kNull;
}

// The operator seen from the other side: a < b is b > a.
CompareOp Mirror(CompareOp op) {
  switch (op) {
    case CompareOp::kLess:
      return CompareOp::kGreater;
    case CompareOp::kLessEqual:
      return CompareOp::kGreaterEqual;
    case CompareOp::kGreater:
      return CompareOp::kLess;
    case CompareOp::kGreaterEqual:
      return CompareOp::kLessEqual;
    default:
      return op;
  }
}

const char* SqlOperator(CompareOp op) {
  switch (op) {
    case CompareOp::kEqual:
    case CompareOp::kExactEqual:
      return "=";
    case CompareOp::kNotEqual:
      return "<>";
    case CompareOp::kLess:
      return "<";
    case CompareOp::kLessEqual:
      return "<=";
    case CompareOp::kGreater:
      return ">";
    case CompareOp::kGreaterEqual:
      return ">=";
  }
  return "=";
}

Operand Logical(SqlExpr condition) {
  Operand result;
  result.type = ValueType::kLogical;
  result.sql = std::move(condition);
  return result;
}

SqlExpr TrueCondition() { return Compare(Constant("1"), "=", Constant("1")); }
SqlExpr FalseCondition() { return Compare(Constant("1"), "=", Constant("0")); }

// A Char operand as it compares: without trailing blanks.
SqlExpr Comparable(const Operand& text) { return text.trimmed ? text.sql : Call("rtrim", {text.sql, Constant("' '")}); }

class Compiler : public CompilerServices {
 public:
  Compiler(const std::vector<FieldInfo>& fields, int first_parameter) : fields_(fields), parameters_(first_parameter) {}

  CompiledFilter Run(const Node& root) {
    const Operand condition = Condition(root);
    CompiledFilter compiled;
    compiled.where_sql = "(" + condition.sql.text + ")";
    compiled.bindings = parameters_.Take();
    return compiled;
  }

  Operand Value(const Node& node) override {
    Operand result = Compile(node);
    // One more entry for the parentheses the whole condition is put in.
    if (result.sql.stack + 1 > kMaxSqlStack) {
      ThrowSyntax(node.position, "the filter is nested too deeply at " + QuoteToken(node.source));
    }
    if (result.sql.height > kMaxSqlHeight) {
      ThrowSyntax(node.position, "the filter is too complex at " + QuoteToken(node.source));
    }
    return result;
  }

  SqlExpr Bind(const SqlValue& value, size_t position) override {
    SqlExpr placeholder;
    if (!parameters_.Bind(value, placeholder)) {
      ThrowSyntax(position, "the filter has too many values");
    }
    return placeholder;
  }

 private:
  Operand Compile(const Node& node) {
    switch (node.kind) {
      case NodeKind::kOr:
      case NodeKind::kAnd:
        return Chain(node);
      case NodeKind::kNot:
        return Negation(node);
      case NodeKind::kCompare:
        return Comparison(node);
      case NodeKind::kField:
        return FieldValue(node);
      case NodeKind::kCall:
        return CompileCall(node, *this);
      case NodeKind::kText:
        return TextValue(node, node.text);
      case NodeKind::kNumber:
        return NumberValue(node, *NumberLiteralValue(node.text));
      case NodeKind::kLogical:
        return Logical(node.truth ? TrueCondition() : FalseCondition());
      case NodeKind::kNull:
        break;
    }
    ThrowTypeMismatch(node.position, "NULL can only be compared with a value");
  }

  Operand Condition(const Node& node) {
    Operand value = Value(node);
    if (value.type != ValueType::kLogical) {
      ThrowTypeMismatch(node.position, QuoteToken(node.source) + " is " + TypeName(value.type) + ", not a condition");
    }
    return value;
  }

  // Gathers the operands of nested chains of the same kind into one list.
  void ChainOperands(const Node& node, NodeKind kind, std::vector<SqlExpr>& parts) {
    for (const Node& child : node.children) {
      if (child.kind == kind) {
        ChainOperands(child, kind, parts);
      } else {
        parts.push_back(Condition(child).sql);
      }
    }
  }

  Operand Chain(const Node& node) {
    std::vector<SqlExpr> parts;
    ChainOperands(node, node.kind, parts);
    return Logical(Join(std::move(parts), node.kind == NodeKind::kAnd ? SqlPrecedence::kAnd : SqlPrecedence::kOr));
  }

  Operand Negation(const Node& node) {
    const Node* inner = &node.children.front();
    bool negate = true;
    while (inner->kind == NodeKind::kNot) {
      inner = &inner->children.front();
      negate = !negate;
    }
    Operand condition = Condition(*inner);
    return negate ? Logical(Not(condition.sql)) : condition;
  }

  Operand FieldValue(const Node& node) {
    const FieldInfo* field = FindField(fields_, node.text);
    if (field == nullptr) ThrowUnknownField(node.position, node.text);
    Operand value;
    value.field = field;
    value.sql = Column(field->name);
    switch (field->type) {
      case FieldType::kChar:
        value.type = ValueType::kChar;
        break;
      case FieldType::kMemo:  // memo text is not stored trimmed
        value.type = ValueType::kChar;
        value.trimmed = false;
        break;
      case FieldType::kNumeric:
      case FieldType::kAutoInc:
        value.type = ValueType::kNumeric;
        break;
      case FieldType::kDate:
        value.type = ValueType::kDate;
        break;
      case FieldType::kLogical:
        value.type = ValueType::kLogical;
        value.sql = Compare(value.sql, "<>", Constant("0"));
        break;
      case FieldType::kBinary:
        ThrowTypeMismatch(node.position, "the field " + QuoteToken(node.text) + " holds binary data");
    }
    return value;
  }

  Operand TextValue(const Node& node, std::string_view text) {
    Operand value;
    value.type = ValueType::kChar;
    value.sql = Bind(std::string(text), node.position);
    value.trimmed = text.empty() || text.back() != ' ';
    return value;
  }

  Operand NumberValue(const Node& node, const SqlValue& number) {
    Operand value;
    value.type = ValueType::kNumeric;
    value.sql = Bind(number, node.position);
    return value;
  }

  Operand Comparison(const Node& node) {
    const Node* left = &node.children[0];
    const Node* right = &node.children[1];
    CompareOp op = node.op;
    // Literals go to the right, NULL rightmost.
    if ((IsLiteral(*left) && !IsLiteral(*right)) || (left->kind == NodeKind::kNull && right->kind != NodeKind::kNull)) {
      std::swap(left, right);
      op = Mirror(op);
    }
    if (left->kind == NodeKind::kNull) {
      ThrowTypeMismatch(node.position, "NULL can only be compared with a value");
    }
    const Operand subject = Value(*left);
    switch (right->kind) {
      case NodeKind::kNull:
        return Compared(subject, op, EmptyOf(subject.type));
      case NodeKind::kText:
        return WithText(node, subject, op, *right);
      case NodeKind::kNumber:
        return WithNumber(node, subject, op, *right);
      default:
        break;
    }
    const Operand other = Value(*right);
    if (other.type != subject.type) {
      ThrowTypeMismatch(node.position, "cannot compare " + QuoteToken(left->source) + " (" + TypeName(subject.type) +
                                           ") with " + QuoteToken(right->source) + " (" + TypeName(other.type) + ")");
    }
    return Compared(subject, op, other);
  }

  static Operand EmptyOf(ValueType type) {
    Operand empty;
    empty.type = type;
    switch (type) {
      case ValueType::kChar:
        empty.sql = Constant("''");
        break;
      case ValueType::kNumeric:
      case ValueType::kDate:
        empty.sql = Constant("0");
        break;
      case ValueType::kLogical:
        empty.sql = FalseCondition();
        break;
    }
    return empty;
  }

  static Operand Compared(const Operand& a, CompareOp op, const Operand& b) {
    if (a.type == ValueType::kChar) return Logical(Compare(Comparable(a), SqlOperator(op), Comparable(b)));
    return Logical(Compare(a.sql, SqlOperator(op), b.sql));
  }

  Operand WithText(const Node& node, const Operand& subject, CompareOp op, const Node& literal) {
    switch (subject.type) {
      case ValueType::kChar: {
        const std::string_view text = TrimTrailingBlanks(literal.text);
        const bool prefix =
            (op == CompareOp::kEqual || op == CompareOp::kNotEqual) && !text.empty() && text.back() == '*';
        if (prefix) return Prefix(literal, subject, text.substr(0, text.size() - 1), op == CompareOp::kNotEqual);
        return Compared(subject, op, TextValue(literal, text));
      }
      case ValueType::kNumeric: {
        const std::optional<SqlValue> number = NumberFromText(literal.text);
        if (!number) {
          ThrowTypeMismatch(node.position, QuoteToken(node.children[0].source) + " is Numeric but " +
                                               QuoteToken(literal.source) + " is not a number");
        }
        return Compared(subject, op, NumberValue(literal, *number));
      }
      case ValueType::kDate: {
        const std::optional<int64_t> date = DateFromText(literal.text);
        if (!date) {
          ThrowTypeMismatch(node.position, QuoteToken(literal.source) + " is not a date (MM/DD/YYYY or YYYYMMDD)");
        }
        return Compared(subject, op, NumberValue(literal, *date));
      }
      case ValueType::kLogical:
        break;
    }
    ThrowTypeMismatch(node.position, "cannot compare a condition with the text " + QuoteToken(literal.source));
  }

  Operand WithNumber(const Node& node, const Operand& subject, CompareOp op, const Node& literal) {
    const SqlValue number = *NumberLiteralValue(literal.text);
    switch (subject.type) {
      case ValueType::kChar:
        return Compared(subject, op, TextValue(literal, NumberText(number)));
      case ValueType::kNumeric:
        return Compared(subject, op, NumberValue(literal, number));
      case ValueType::kDate:
      case ValueType::kLogical:
        break;
    }
    ThrowTypeMismatch(node.position, "cannot compare " + QuoteToken(node.children[0].source) + " (" +
                                         TypeName(subject.type) + ") with the number " + QuoteToken(literal.source));
  }

  // A byte-wise range rather than LIKE, so "%" and "_" match themselves and
  // an index on the field can serve it.
  Operand Prefix(const Node& literal, const Operand& subject, std::string_view prefix, bool negate) {
    const SqlExpr text = Comparable(subject);
    const SqlExpr low = Bind(std::string(prefix), literal.position);
    const std::optional<std::string> bound = PrefixUpperBound(prefix);
    if (!bound) return Logical(Compare(text, negate ? "<" : ">=", low));
    const SqlExpr high = Bind(*bound, literal.position);
    if (negate) return Logical(Join({Compare(text, "<", low), Compare(text, ">=", high)}, SqlPrecedence::kOr));
    return Logical(Join({Compare(text, ">=", low), Compare(text, "<", high)}, SqlPrecedence::kAnd));
  }

  const std::vector<FieldInfo>& fields_;
  SqlParameters parameters_;
};

}  // namespace

}  // namespace filter

CompiledFilter CompileFilter(std::string_view text, const std::vector<FieldInfo>& fields, int first_parameter) {
  if (first_parameter < 1 || first_parameter > filter::kMaxParameterNumber) {
    throw std::invalid_argument("CompileFilter: first parameter number " + std::to_string(first_parameter) +
                                " is out of range");
  }
  const std::optional<filter::Node> root = filter::ParseFilter(text);
  if (!root) return {"1", {}};
  return filter::Compiler(fields, first_parameter).Run(*root);
}

}  // namespace dk6::db
