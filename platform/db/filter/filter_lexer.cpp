#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/text.h"
#include "platform/db/filter/filter_messages.h"
#include "platform/db/filter/filter_token.h"

namespace dk6::db::filter {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

// The keyword kind of a bare word, or kName.
TokenKind WordKind(std::string_view word) {
  const std::string upper = UpperText(word);
  if (upper == "AND") return TokenKind::kAnd;
  if (upper == "OR") return TokenKind::kOr;
  if (upper == "NOT") return TokenKind::kNot;
  if (upper == "NULL") return TokenKind::kNull;
  return TokenKind::kName;
}

// The kind of a dotted word such as ".AND." (dots included), or kEnd when the
// word is none of them.
TokenKind DottedKind(std::string_view word) {
  const std::string upper = UpperText(word);
  if (upper == ".AND.") return TokenKind::kAnd;
  if (upper == ".OR.") return TokenKind::kOr;
  if (upper == ".NOT.") return TokenKind::kNot;
  if (upper == ".T.") return TokenKind::kTrue;
  if (upper == ".F.") return TokenKind::kFalse;
  return TokenKind::kEnd;
}

class Lexer {
 public:
  explicit Lexer(std::string_view filter) : filter_(filter) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (true) {
      while (at_ < filter_.size() && IsBlank(filter_[at_])) ++at_;
      if (at_ == filter_.size()) break;
      tokens.push_back(Next());
    }
    Token end;
    end.position = filter_.size() + 1;
    tokens.push_back(end);
    return tokens;
  }

 private:
  Token Next() {
    const size_t start = at_;
    const char c = filter_[at_];
    Token token;
    token.position = start + 1;
    if (IsNameStart(c)) {
      while (at_ < filter_.size() && IsNamePart(filter_[at_])) ++at_;
      token.kind = WordKind(filter_.substr(start, at_ - start));
    } else if (IsDigit(c) || (c == '.' && Peek(1) != '\0' && IsDigit(Peek(1)))) {
      ReadNumber();
      token.kind = TokenKind::kNumber;
    } else if (c == '.') {
      token.kind = ReadDotted();
    } else if (c == '"' || c == '\'') {
      const size_t close = filter_.find(c, start + 1);
      if (close == std::string_view::npos) {
        ThrowSyntax(token.position, "text starting " + QuoteToken(filter_.substr(start)) + " has no closing quote");
      }
      token.kind = TokenKind::kText;
      token.value = filter_.substr(start + 1, close - start - 1);
      at_ = close + 1;
    } else {
      token.kind = ReadSymbol(token.op);
    }
    token.text = filter_.substr(start, at_ - start);
    return token;
  }

  char Peek(size_t ahead) const { return at_ + ahead < filter_.size() ? filter_[at_ + ahead] : '\0'; }

  // Digits with an optional fraction; a "." joins the number only when a
  // digit follows, so "1.AND." stays the number 1 and the operator.
  void ReadNumber() {
    while (at_ < filter_.size() && IsDigit(filter_[at_])) ++at_;
    if (Peek(0) == '.' && IsDigit(Peek(1))) {
      ++at_;
      while (at_ < filter_.size() && IsDigit(filter_[at_])) ++at_;
    }
  }

  TokenKind ReadDotted() {
    const size_t start = at_;
    size_t end = start + 1;
    while (end < filter_.size() && IsNameStart(filter_[end])) ++end;
    if (end < filter_.size() && filter_[end] == '.') {
      const TokenKind kind = DottedKind(filter_.substr(start, end + 1 - start));
      if (kind != TokenKind::kEnd) {
        at_ = end + 1;
        return kind;
      }
    }
    ThrowSyntax(start + 1, "unexpected " + QuoteToken(filter_.substr(start, end - start)));
  }

  TokenKind ReadSymbol(CompareOp& op) {
    const char c = filter_[at_];
    const char next = Peek(1);
    size_t length = 1;
    TokenKind kind = TokenKind::kCompare;
    switch (c) {
      case '(':
        kind = TokenKind::kLeftParen;
        break;
      case ')':
        kind = TokenKind::kRightParen;
        break;
      case ',':
        kind = TokenKind::kComma;
        break;
      case '-':
        kind = TokenKind::kMinus;
        break;
      case '+':
        kind = TokenKind::kPlus;
        break;
      case '#':
        op = CompareOp::kNotEqual;
        break;
      case '=':
        op = next == '=' ? CompareOp::kExactEqual : CompareOp::kEqual;
        length = next == '=' ? 2 : 1;
        break;
      case '!':
        if (next == '=') {
          op = CompareOp::kNotEqual;
          length = 2;
        } else {
          kind = TokenKind::kNot;
        }
        break;
      case '<':
        if (next == '=' || next == '>') {
          op = next == '=' ? CompareOp::kLessEqual : CompareOp::kNotEqual;
          length = 2;
        } else {
          op = CompareOp::kLess;
        }
        break;
      case '>':
        op = next == '=' ? CompareOp::kGreaterEqual : CompareOp::kGreater;
        length = next == '=' ? 2 : 1;
        break;
      default:
        ThrowSyntax(at_ + 1, "unexpected character " + QuoteToken(filter_.substr(at_, 1)));
    }
    at_ += length;
    return kind;
  }

  std::string_view filter_;
  size_t at_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view filter) { return Lexer(filter).Run(); }

}  // namespace dk6::db::filter
