// The text forms in which table classes declare their layout: field
// definition entries "NAME,<type word>,<length>,<decimals>" and index
// expressions "FIELD1;FIELD2".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/schema.h"

namespace dk6 {

// "AutoInc", "Binary", "Char", "Date", "Logical", "Memo", "Numeric" for the
// letters A, B, C, D, L, M, N (any case); "" for any other letter.
std::string TypeWord(char letter);

struct FieldDefinition {
  std::string name;
  std::string type_word;
  int length = 0;
  int decimals = 0;
};

FieldDefinition ParseFieldDefinition(const std::string& entry);

// The field of a definition; empty when its type word is none of the above.
std::optional<db::FieldInfo> FieldOf(const FieldDefinition& definition);

// The fields of an index expression, trimmed and upper-cased.
std::vector<std::string> IndexFields(const std::string& expression);

}  // namespace dk6
