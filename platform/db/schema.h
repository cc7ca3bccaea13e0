// Field declarations shared by the table engine and the filter compiler.
//
// A table is declared in code as an ordered list of fields. Names are kept
// upper-case (declarations upper-case them) and are looked up without regard
// to case. The letters are the declaration letters of the table classes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dk6::db {

enum class FieldType : char {
  kAutoInc = 'A',
  kBinary = 'B',
  kChar = 'C',
  kDate = 'D',
  kLogical = 'L',
  kMemo = 'M',
  kNumeric = 'N',
};

struct FieldInfo {
  std::string name;  // upper-case
  FieldType type = FieldType::kChar;
  int length = 0;
  int decimals = 0;
};

// A value bound into SQL. Char text is bytes (no transcoding); Numeric with
// no decimals, Date (yyyymmdd, 0 = empty) and Logical (0/1) are integers;
// Numeric with decimals is a double.
using SqlValue = std::variant<int64_t, double, std::string>;

// Finds a declared field by name without regard to case (a-z only); null
// when the table has no such field.
inline const FieldInfo* FindField(const std::vector<FieldInfo>& fields, std::string_view name) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (const FieldInfo& f : fields) {
    if (f.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = upper(f.name[i]) == upper(name[i]);
    if (same) return &f;
  }
  return nullptr;
}

}  // namespace dk6::db
