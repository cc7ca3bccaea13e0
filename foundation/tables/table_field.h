// One field of a table object: reads and writes the value of the record
// under the table's cursor (or of the record being edited or inserted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/util/date_time.h"
#include "platform/db/schema.h"

namespace dk6 {

class TZqaAdsTable;

class TField {
 public:
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const;
  db::FieldType DataType() const;
  int Size() const;  // the declared length
  int Decimals() const;
  int Index() const { return index_; }

  // Char reads without trailing blanks; numbers as plain decimal text; dates
  // as "MM/DD/YYYY", "" when empty.
  std::string AsString() const;
  int32_t AsInteger() const;  // kOverflow when the value needs more than 32 bits
  int64_t AsInt64() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;  // 0 for an empty date
  bool AsBoolean() const;
  // Empty text, number 0, or empty date.
  bool IsEmpty() const;

  // Only in edit or insert state. Char longer than the field is cut;
  // numbers that do not fit and texts that are no date or number raise.
  void SetAsString(std::string_view text);
  void SetAsInteger(int64_t value);
  void SetAsFloat(double value);
  void SetAsDateTime(TDateTime value);
  void SetAsBoolean(bool value);
  void Clear();

 private:
  friend class TZqaAdsTable;
  TField(TZqaAdsTable& table, int index) : table_(table), index_(index) {}

  const db::FieldInfo& Info() const;

  TZqaAdsTable& table_;
  int index_;
};

}  // namespace dk6
