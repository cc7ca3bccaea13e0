// Recursive descent over the grammar
//   or      := and (OR and)*
//   and     := not (AND not)*
//   not     := (NOT | .NOT. | !) not | compare
//   compare := operand [op operand]
//   operand := "(" or ")" | name "(" [or ("," or)*] ")" | name | text
//            | [+|-] number | NULL | .T. | .F.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/filter/filter_messages.h"
#include "platform/db/filter/filter_syntax_tree.h"
#include "platform/db/filter/filter_values.h"

namespace dk6::db::filter {

namespace {

std::string Describe(const Token& token) {
  return token.kind == TokenKind::kEnd ? std::string("the end of the filter") : QuoteToken(token.text);
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::optional<Node> Run() {
    if (Current().kind == TokenKind::kEnd) return std::nullopt;
    Node root = ParseOr();
    if (Current().kind != TokenKind::kEnd) {
      ThrowSyntax(Current().position, "expected AND, OR or the end of the filter but found " + Describe(Current()));
    }
    return root;
  }

 private:
  const Token& Current() const { return tokens_[at_]; }

  // The filter text from the start of token `first` to the end of the last
  // token read.
  std::string_view SourceFrom(size_t first) const {
    const std::string_view head = tokens_[first].text;
    const std::string_view tail = tokens_[at_ - 1].text;
    return {head.data(), static_cast<size_t>(tail.data() + tail.size() - head.data())};
  }

  Node Start(NodeKind kind, size_t first) const {
    Node node;
    node.kind = kind;
    node.position = tokens_[first].position;
    return node;
  }

  // Counts one more open level; the caller closes it with Leave.
  void Enter(size_t position) {
    if (++depth_ > kMaxNesting) {
      ThrowSyntax(position, "the filter is nested more than " + std::to_string(kMaxNesting) + " levels deep");
    }
  }
  void Leave() { --depth_; }

  void Expect(TokenKind kind, const char* what) {
    if (Current().kind != kind) {
      ThrowSyntax(Current().position, std::string("expected ") + what + " but found " + Describe(Current()));
    }
    ++at_;
  }

  Node Chain(NodeKind kind, TokenKind joiner, Node (Parser::*operand)()) {
    const size_t first = at_;
    Node head = (this->*operand)();
    if (Current().kind != joiner) return head;
    Node chain = Start(kind, first);
    chain.children.push_back(std::move(head));
    while (Current().kind == joiner) {
      ++at_;
      chain.children.push_back((this->*operand)());
    }
    chain.source = SourceFrom(first);
    return chain;
  }

  Node ParseOr() { return Chain(NodeKind::kOr, TokenKind::kOr, &Parser::ParseAnd); }
  Node ParseAnd() { return Chain(NodeKind::kAnd, TokenKind::kAnd, &Parser::ParseNot); }

  Node ParseNot() {
    if (Current().kind != TokenKind::kNot) return ParseCompare();
    const size_t first = at_++;
    Enter(tokens_[first].position);
    Node negation = Start(NodeKind::kNot, first);
    negation.children.push_back(ParseNot());
    Leave();
    negation.source = SourceFrom(first);
    return negation;
  }

  Node ParseCompare() {
    const size_t first = at_;
    Node left = ParseOperand();
    if (Current().kind != TokenKind::kCompare) return left;
    const Token& op = tokens_[at_++];
    Node compare = Start(NodeKind::kCompare, first);
    compare.position = op.position;
    compare.op = op.op;
    compare.children.push_back(std::move(left));
    compare.children.push_back(ParseOperand());
    compare.source = SourceFrom(first);
    return compare;
  }

  Node ParseOperand() {
    const size_t first = at_;
    const Token& token = tokens_[at_];
    if (++terms_ > kMaxTerms) {
      ThrowSyntax(token.position, "the filter has more than " + std::to_string(kMaxTerms) + " terms");
    }
    Node node;
    switch (token.kind) {
      case TokenKind::kLeftParen:
        ++at_;
        Enter(token.position);
        node = ParseOr();
        Expect(TokenKind::kRightParen, "\")\"");
        Leave();
        return node;
      case TokenKind::kName:
        ++at_;
        if (Current().kind == TokenKind::kLeftParen) return ParseCall(first);
        node = Start(NodeKind::kField, first);
        node.text = std::string(token.text);
        break;
      case TokenKind::kText:
        ++at_;
        node = Start(NodeKind::kText, first);
        node.text = std::string(token.value);
        break;
      case TokenKind::kMinus:
      case TokenKind::kPlus:
        ++at_;
        if (Current().kind != TokenKind::kNumber) {
          ThrowSyntax(Current().position,
                      "expected a number after " + QuoteToken(token.text) + " but found " + Describe(Current()));
        }
        node = Start(NodeKind::kNumber, first);
        node.text = (token.kind == TokenKind::kMinus ? "-" : "") + std::string(Current().text);
        ++at_;
        CheckNumber(node);
        break;
      case TokenKind::kNumber:
        ++at_;
        node = Start(NodeKind::kNumber, first);
        node.text = std::string(token.text);
        CheckNumber(node);
        break;
      case TokenKind::kNull:
        ++at_;
        node = Start(NodeKind::kNull, first);
        break;
      case TokenKind::kTrue:
      case TokenKind::kFalse:
        ++at_;
        node = Start(NodeKind::kLogical, first);
        node.truth = token.kind == TokenKind::kTrue;
        break;
      default:
        ThrowSyntax(token.position, "expected a field, a value or \"(\" but found " + Describe(token));
    }
    node.source = SourceFrom(first);
    return node;
  }

  void CheckNumber(const Node& number) const {
    if (!NumberLiteralValue(number.text)) {
      ThrowSyntax(number.position, "the number " + QuoteToken(number.text) + " is out of range");
    }
  }

  Node ParseCall(size_t first) {
    Node call = Start(NodeKind::kCall, first);
    call.text = std::string(tokens_[first].text);
    Enter(call.position);
    ++at_;  // "("
    if (Current().kind != TokenKind::kRightParen) {
      call.children.push_back(ParseOr());
      while (Current().kind == TokenKind::kComma) {
        ++at_;
        call.children.push_back(ParseOr());
      }
    }
    Expect(TokenKind::kRightParen, "\",\" or \")\"");
    Leave();
    call.source = SourceFrom(first);
    return call;
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
  int depth_ = 0;
  size_t terms_ = 0;
};

}  // namespace

std::optional<Node> ParseFilter(std::string_view filter) {
  if (filter.size() > kMaxFilterBytes) {
    ThrowSyntax(1, "the filter is " + std::to_string(filter.size()) + " bytes long; at most " +
                       std::to_string(kMaxFilterBytes) + " are accepted");
  }
  return Parser(Tokenize(filter)).Run();
}

}  // namespace dk6::db::filter
