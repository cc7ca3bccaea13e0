// The parsed form of a filter, before names and types are checked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/filter/filter_token.h"

namespace dk6::db::filter {

enum class NodeKind {
  kOr,       // children: two or more operands
  kAnd,      // children: two or more operands
  kNot,      // children: the operand
  kCompare,  // children: left, right; op
  kField,    // text: the name as written
  kCall,     // text: the function name as written; children: the arguments
  kText,     // text: the bytes between the quotes
  kNumber,   // text: the number with its sign, e.g. "-999999"
  kNull,
  kLogical,  // truth: .T. or .F.
};

struct Node {
  NodeKind kind = NodeKind::kNull;
  size_t position = 0;      // 1-based byte offset: the operator of a comparison, else the first token
  std::string_view source;  // the node as written (a view into the filter)
  std::string text;
  CompareOp op = CompareOp::kEqual;
  bool truth = false;
  std::vector<Node> children;
};

// Runaway guards: beyond them a filter is refused as a syntax error, so
// hostile text can cost neither the stack nor unbounded memory. A work-pool
// level joins at most 201 items of up to 400 bytes, which stays well inside.
inline constexpr size_t kMaxFilterBytes = 128 * 1024;
inline constexpr int kMaxNesting = 64;      // parentheses, calls and NOTs open at once
inline constexpr size_t kMaxTerms = 20000;  // fields, values and calls

// Parses the filter; nothing for a blank filter. Throws FilterError (syntax).
std::optional<Node> ParseFilter(std::string_view filter);

}  // namespace dk6::db::filter
