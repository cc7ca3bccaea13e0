#include "foundation/tables/field_definitions.h"

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

struct TypeName {
  char letter;
  const char* word;
  db::FieldType type;
};

constexpr TypeName kTypes[] = {
    {'A', "AutoInc", db::FieldType::kAutoInc}, {'B', "Binary", db::FieldType::kBinary},
    {'C', "Char", db::FieldType::kChar},       {'D', "Date", db::FieldType::kDate},
    {'L', "Logical", db::FieldType::kLogical}, {'M', "Memo", db::FieldType::kMemo},
    {'N', "Numeric", db::FieldType::kNumeric},
};

std::vector<std::string> Split(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(delimiter, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string TypeWord(char letter) {
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (const TypeName& type : kTypes) {
    if (type.letter == upper) return type.word;
  }
  return "";
}

FieldDefinition ParseFieldDefinition(const std::string& entry) {
  const std::vector<std::string> parts = Split(entry, ',');
  FieldDefinition definition;
  definition.name = parts[0];
  if (parts.size() > 1) definition.type_word = parts[1];
  if (parts.size() > 2) definition.length = TextToInt(parts[2]);
  if (parts.size() > 3) definition.decimals = TextToInt(parts[3]);
  return definition;
}

std::optional<db::FieldInfo> FieldOf(const FieldDefinition& definition) {
  const std::string word = UpperText(definition.type_word);
  for (const TypeName& type : kTypes) {
    if (UpperText(type.word) != word) continue;
    db::FieldInfo field;
    field.name = UpperText(definition.name);
    field.type = type.type;
    field.length = type.type == db::FieldType::kDate ? 8 : definition.length;
    field.decimals = type.type == db::FieldType::kNumeric ? definition.decimals : 0;
    return field;
  }
  return std::nullopt;
}

std::vector<std::string> IndexFields(const std::string& expression) {
  std::vector<std::string> fields;
  for (const std::string& part : Split(expression, ';')) fields.push_back(UpperText(TrimText(part)));
  return fields;
}

}  // namespace dk6
