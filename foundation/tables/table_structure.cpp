// Creating the table, rebuilding its indexes and its layout, and comparing
// it with the declaration. Rebuilds hold the table exclusively from the
// first change to the last, so a record another program writes meanwhile
// waits for the rebuild and is then written into the new table.
#include "foundation/tables/field_definitions.h"
#include "foundation/tables/table_base.h"
#include "foundation/util/daily_log.h"
#include "foundation/util/text.h"
#include "platform/os/name_match.h"
#include "platform/os/path_resolver.h"

namespace dk6 {

std::vector<db::FieldInfo> TZqaAdsTable::DeclaredFields() {
  DefineFields();
  std::vector<db::FieldInfo> fields;
  for (const std::string& entry : field_definitions_) {
    const FieldDefinition definition = ParseFieldDefinition(entry);
    auto field = FieldOf(definition);
    if (!field) RaiseTableError("Field " + definition.name + " has no valid type in table " + Display());
    fields.push_back(*field);
  }
  return fields;
}

std::vector<db::IndexDefinition> TZqaAdsTable::WantedDefinitions() const {
  std::vector<db::IndexDefinition> indexes;
  for (const TIndexDef& wanted : wanted_indexes_) {
    // Our engine orders every index ascending by byte value.
    if ((wanted.options & (ixDescending | ixCaseInsensitive)) != 0 || !wanted.source.empty()) {
      RaiseTableError("Index " + wanted.name + " of table " + Display() + " asks for an unsupported option");
    }
    indexes.push_back({wanted.name, IndexFields(wanted.expression), (wanted.options & ixUnique) != 0});
  }
  return indexes;
}

std::unique_ptr<db::TableConnection> TZqaAdsTable::OpenExclusive(const std::string& busy_message) {
  try {
    return Store()->Open(Base(), Display(), db::OpenMode::kExclusive);
  } catch (const EADSDatabaseError& e) {
    if (e.code() == db::kBusy) RaiseTableError(busy_message);
    throw;
  }
}

void TZqaAdsTable::RunExclusive(const std::string& busy_message,
                                const std::function<void(db::TableConnection&)>& change) {
  CloseTable();
  try {
    auto exclusive = OpenExclusive(busy_message);
    change(*exclusive);
    exclusive->Commit();
  } catch (...) {
    try {
      OpenShared(false);
    } catch (const std::exception&) {
      // the change's own error is the one to report
    }
    throw;
  }
}

void TZqaAdsTable::CreateDB() {
  const std::vector<db::FieldInfo> fields = DeclaredFields();
  if (fields.empty()) RaiseTableError("CreateDB: No fields defined");
  Store()->Create(Base(), Display(), fields);
}

void TZqaAdsTable::CreateMemoFile() {
  // Memo values live inside the table file: there is no separate file to
  // write, only the declaration to read.
  DefineFields();
}

void TZqaAdsTable::Reindex() {
  if (!wanted_indexes_.empty()) {
    const std::vector<db::IndexDefinition> indexes = WantedDefinitions();
    RunExclusive("Reindex: Could not open " + table_name_ + " exclusive",
                 [&](db::TableConnection& exclusive) { exclusive.RebuildIndexes(indexes); });
  }
  if (!Active()) OpenShared(false);
}

void TZqaAdsTable::Restructure() {
  std::vector<db::FieldInfo> fields = DeclaredFields();
  if (fields.empty()) return;
  const std::string base = Base();
  if (!os::ListMatching(folder_, base + "_saved.*").empty()) {
    RaiseTableError("Restructure: Table has left over " + UpperText(base) +
                    "_SAVED.* files from previous restructure.");
  }
  const std::vector<db::IndexDefinition> indexes = WantedDefinitions();
  RunExclusive("Unable to open table " + Display() + " for restructuring",
               [&](db::TableConnection& exclusive) { exclusive.Restructure(fields, indexes); });
  // A log that cannot be written must not turn a good restructure into a
  // failed one.
  WriteDailyLog("ADS", Display(), "Restructured", 1);
  OpenShared(false);
}

bool TZqaAdsTable::VerifyStructure() {
  if (!Active()) return false;
  DefineFields();
  if (field_definitions_.empty() || field_definitions_.size() != fields_.size()) return false;
  for (size_t i = 0; i < field_definitions_.size(); ++i) {
    const FieldDefinition declared = ParseFieldDefinition(field_definitions_[i]);
    const db::FieldInfo& stored = fields_[i];
    if (declared.name != stored.name) return false;
    const std::string word = UpperText(declared.type_word);
    if (word == "CHAR") {
      if (declared.length == 0) RaiseTableError("Field " + declared.name + " must have length of 1 or greater");
      if (stored.type != db::FieldType::kChar || stored.length != declared.length) return false;
    } else if (word == "NUMERIC") {
      if (table_type_ == 1 && declared.length < 2) {
        RaiseTableError("Field " + declared.name + " must have length of 2 or greater");
      }
      if (table_type_ == 1 && declared.length < 3 && declared.decimals > 0) {
        RaiseTableError("Field " + declared.name + " must have length of 3 or greater");
      }
      if (stored.type != db::FieldType::kNumeric || stored.length != declared.length ||
          stored.decimals != declared.decimals) {
        return false;
      }
    } else if (word == "DATE") {
      if (declared.length != 8) RaiseTableError("Field " + declared.name + " must have length of 8");
      if (stored.type != db::FieldType::kDate) return false;
    } else if (word == "LOGICAL") {
      if (stored.type != db::FieldType::kLogical) return false;
    } else if (word == "MEMO") {
      if (stored.type != db::FieldType::kMemo) return false;
    } else if (word == "BINARY") {
      if (stored.type != db::FieldType::kBinary) return false;
    } else if (word == "AUTOINC") {
      if (stored.type != db::FieldType::kAutoInc) return false;
    }
  }
  return true;
}

bool TZqaAdsTable::VerifyIndexes() {
  if (wanted_indexes_.empty()) return true;
  if (!Active() || wanted_indexes_.size() != table_indexes_.size()) return false;
  bool has_primary = false;
  for (const TIndexDef& wanted : wanted_indexes_)
    has_primary = has_primary || os::SameNameNoCase(wanted.name, "PRIMARY");
  if (!has_primary) RaiseTableError("Table does not have an index named \"PRIMARY\"");
  for (const TIndexDef& wanted : wanted_indexes_) {
    const db::IndexDefinition* stored = TableIndex(wanted.name);
    if (!stored || stored->fields != IndexFields(wanted.expression) || !wanted.source.empty()) return false;
    // Only the options an index of ours can carry are compared.
    const int stored_options = stored->unique ? ixUnique : 0;
    if ((wanted.options & (ixUnique | ixDescending | ixCaseInsensitive)) != stored_options) return false;
  }
  return true;
}

void TZqaAdsTable::DeleteIndexFiles() {
  if (Active()) return;
  auto exclusive = OpenExclusive("DeleteIndexFiles: Could not open " + table_name_ + " exclusive");
  exclusive->RebuildIndexes({});
  exclusive->Commit();
  index_name_.clear();
}

bool TZqaAdsTable::ClearReadOnlyFiles() { return Store()->ClearReadOnly(Base()); }

}  // namespace dk6
