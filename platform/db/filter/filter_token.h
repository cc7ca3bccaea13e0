// Tokens of the filter language and the lexer that produces them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace dk6::db::filter {

enum class TokenKind {
  kEnd,
  kName,     // field or function name
  kText,     // "..." or '...'; value holds the bytes between the quotes
  kNumber,   // unsigned decimal number; the sign is a token of its own
  kAnd,      // AND, .AND.
  kOr,       // OR, .OR.
  kNot,      // NOT, .NOT., !
  kTrue,     // .T.
  kFalse,    // .F.
  kNull,     // NULL
  kCompare,  // = == <> != # < <= > >=
  kLeftParen,
  kRightParen,
  kComma,
  kMinus,
  kPlus,
};

enum class CompareOp { kEqual, kExactEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t position = 0;     // 1-based byte offset in the filter text
  std::string_view text;   // the token as written
  std::string_view value;  // kText only: the bytes between the quotes
  CompareOp op = CompareOp::kEqual;
};

// Splits the filter into tokens, ending with one kEnd token. Throws
// FilterError (syntax) on a byte that starts no token or an unterminated text.
std::vector<Token> Tokenize(std::string_view filter);

}  // namespace dk6::db::filter
