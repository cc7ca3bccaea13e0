#include "foundation/tables/table_field.h"

#include <limits>

#include "foundation/tables/table_base.h"
#include "platform/db/field_value.h"

namespace dk6 {

const db::FieldInfo& TField::Info() const { return table_.fields_.at(static_cast<size_t>(index_)); }

const std::string& TField::FieldName() const { return Info().name; }
db::FieldType TField::DataType() const { return Info().type; }
int TField::Size() const { return Info().length; }
int TField::Decimals() const { return Info().decimals; }

std::string TField::AsString() const {
  return table_.Converted([&] { return db::ValueText(Info(), table_.ValueAt(index_)); });
}

int64_t TField::AsInt64() const {
  return table_.Converted([&] { return db::ValueInteger(Info(), table_.ValueAt(index_)); });
}

int32_t TField::AsInteger() const {
  const int64_t value = AsInt64();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw EADSDatabaseError(db::kOverflow, table_.Display(),
                            "Value " + std::to_string(value) + " of field " + FieldName() + " in table " +
                                table_.Display() + " is too large for an integer");
  }
  return static_cast<int32_t>(value);
}

double TField::AsFloat() const {
  return table_.Converted([&] { return db::ValueFloat(Info(), table_.ValueAt(index_)); });
}

TDateTime TField::AsDateTime() const {
  return table_.Converted([&] { return db::ValueDateTime(Info(), table_.ValueAt(index_)); });
}

bool TField::AsBoolean() const {
  return table_.Converted([&] { return db::ValueBoolean(Info(), table_.ValueAt(index_)); });
}

bool TField::IsEmpty() const { return db::IsEmptyValue(Info(), table_.ValueAt(index_)); }

void TField::SetAsString(std::string_view text) {
  table_.CheckEditMode("SetAsString", FieldName());
  table_.SetValueAt(index_, table_.Converted([&] { return db::ValueFromText(Info(), text); }), "SetAsString");
}

void TField::SetAsInteger(int64_t value) {
  table_.CheckEditMode("SetAsInteger", FieldName());
  table_.SetValueAt(index_, table_.Converted([&] { return db::ValueFromInteger(Info(), value); }), "SetAsInteger");
}

void TField::SetAsFloat(double value) {
  table_.CheckEditMode("SetAsFloat", FieldName());
  table_.SetValueAt(index_, table_.Converted([&] { return db::ValueFromFloat(Info(), value); }), "SetAsFloat");
}

void TField::SetAsDateTime(TDateTime value) {
  table_.CheckEditMode("SetAsDateTime", FieldName());
  table_.SetValueAt(index_, table_.Converted([&] { return db::ValueFromDateTime(Info(), value); }), "SetAsDateTime");
}

void TField::SetAsBoolean(bool value) {
  table_.CheckEditMode("SetAsBoolean", FieldName());
  table_.SetValueAt(index_, table_.Converted([&] { return db::ValueFromBoolean(Info(), value); }), "SetAsBoolean");
}

void TField::Clear() {
  table_.CheckEditMode("Clear", FieldName());
  table_.SetValueAt(index_, db::EmptyValue(Info()), "Clear");
}

}  // namespace dk6
