// Declaration, setup, opening with self-repair, closing, checks and the
// choice of index.
#include "foundation/tables/table_base.h"

#include <thread>

#include "foundation/tables/field_definitions.h"
#include "foundation/util/files.h"
#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/os/name_match.h"

namespace dk6 {

std::atomic<bool> gAutoStructureFix{false};

namespace {

std::atomic<int> g_engine_server_type{1};

}  // namespace

TZqaAdsTable::TZqaAdsTable() : sleep_([](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }) {}

TZqaAdsTable::~TZqaAdsTable() { CloseTable(); }

int TZqaAdsTable::EngineServerType() { return g_engine_server_type; }

void TZqaAdsTable::Setup(int server_type, int table_type, int index_page_size, const std::string& table_name,
                         const std::string& folder) {
  CloseTable();
  if (gAutoStructureFix) verify_on_open_ = true;
  index_page_size_ = index_page_size;
  server_type_ = server_type;
  static constexpr int kEngineTypes[] = {1, 2, 4, 3};
  if (server_type >= 0 && server_type <= 3) g_engine_server_type = kEngineTypes[server_type];
  table_type_ = table_type == 0 ? 0 : 1;
  // Folders keep their spelling: file names are case-sensitive here.
  folder_ = AddBackslash(folder);
  table_name_ = table_name.find('.') == std::string::npos ? AddDefaultExt(table_name, table_type_ == 1 ? "ADT" : "DBF")
                                                          : table_name;
  wanted_indexes_.clear();
  filtered_ = false;
  filter_text_.clear();
  index_name_.clear();
  current_index_name_.clear();
  saved_index_name_.clear();
  if (server_type != 2) ForceDirOrRaise(folder_);
}

void TZqaAdsTable::AddField(const std::string& name, char type_letter, int length, int decimals) {
  if (length == 0) RaiseTableError("Field definition cannot have a length of zero.  Field=" + name);
  field_definitions_.push_back(UpperText(name) + "," + TypeWord(type_letter) + "," + std::to_string(length) + "," +
                               std::to_string(decimals));
}

void TZqaAdsTable::AddIndex(const std::string& name, const std::string& expression, const std::string& source,
                            int options) {
  wanted_indexes_.push_back({UpperText(name), UpperText(expression), source, options | ixExpression});
}

std::string TZqaAdsTable::FieldDefString() const {
  std::string text;
  for (size_t i = 0; i < field_definitions_.size(); ++i) text += (i ? ";" : "") + field_definitions_[i];
  return text;
}

std::string TZqaAdsTable::Base() const { return UpperText(StripExtension(table_name_)); }

std::unique_ptr<db::TableStore> TZqaAdsTable::Store() const {
  db::StoreOptions options;
  options.busy_timeout_ms = busy_timeout_ms_;
  return db::OpenSqliteStore(folder_, options);
}

void TZqaAdsTable::CheckOpen(const std::string& routine) const {
  if (Active()) return;
  RaiseTableError("Cannot perform this operation (" + routine + ") on a closed dataset (" +
                  (folder_.empty() ? ClassName() : Display()) + ")");
}

void TZqaAdsTable::CheckEditMode(const std::string& routine, const std::string& field) const {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  RaiseTableError("Dataset not in edit mode. Routine=" + UpperText(routine) +
                  (field.empty() ? "" : " Field=" + UpperText(field)) + " Table=" + Display());
}

void TZqaAdsTable::RaiseTableError(const std::string& message) const {
  throw EADSDatabaseError(db::kOwnCheck, table_name_, message);
}

void TZqaAdsTable::OpenShared(bool check_indexes) {
  auto connection = Store()->Open(Base(), Display(), db::OpenMode::kShared);
  std::vector<db::IndexDefinition> indexes = connection->Indexes();
  if (check_indexes) {
    for (const TIndexDef& wanted : wanted_indexes_) {
      bool found = false;
      for (const db::IndexDefinition& index : indexes) found = found || os::SameNameNoCase(index.name, wanted.name);
      if (!found) {
        throw EADSDatabaseError(db::kIndexMissing, Display(),
                                "Index " + wanted.name + " is missing in table " + Display());
      }
    }
  }
  connection_ = std::move(connection);
  fields_ = connection_->Fields();
  table_indexes_ = std::move(indexes);
  for (size_t i = field_objects_.size(); i < fields_.size(); ++i) {
    field_objects_.push_back(std::unique_ptr<TField>(new TField(*this, static_cast<int>(i))));
  }
  state_ = TDataSetState::dsBrowse;
  if (!TableIndex(index_name_)) index_name_.clear();
  try {
    RebuildView();
    First();
  } catch (...) {
    CloseTable();
    throw;
  }
}

void TZqaAdsTable::OpenAfterRepair() {
  try {
    OpenShared(true);
  } catch (const EADSDatabaseError& e) {
    if (e.code() != db::kIndexMissing) throw;
    Reindex();
  }
}

void TZqaAdsTable::OpenAndRepair() {
  CloseTable();
  current_index_name_.clear();
  try {
    // With the structure check the indexes are compared after the fields:
    // a table of an older layout may lack a field a wanted index names.
    OpenShared(!verify_on_open_);
    if (verify_on_open_) {
      if (!VerifyStructure()) Restructure();
      if (!VerifyIndexes()) Reindex();
    }
  } catch (const EADSDatabaseError& e) {
    switch (e.code()) {
      case db::kIndexMissing:
      case db::kIndexDamaged:
        Reindex();
        break;
      case db::kTableMissing:
        CreateDB();
        Reindex();
        break;
      case db::kReadOnly:
        ClearReadOnlyFiles();
        OpenAfterRepair();
        break;
      default:
        throw;
    }
  }
  AfterOpenTable();
  SetIndexName(default_index_name_);
}

void TZqaAdsTable::CloseTable() {
  if (!connection_) return;
  try {
    ReleaseLock();
  } catch (const std::exception&) {
    // A lock row left behind lapses when this process ends.
    locked_.reset();
  }
  buffer_.clear();
  changed_.clear();
  modified_ = false;
  connection_.reset();
  state_ = TDataSetState::dsInactive;
  current_.reset();
  eof_ = bof_ = true;
}

void TZqaAdsTable::CloseKeepPosition() {
  if (!Active()) return;
  saved_index_name_ = index_name_;
  SaveBookmark();
  CloseTable();
}

void TZqaAdsTable::ReopenTable() {
  if (Active()) return;
  OpenAndRepair();
  SetIndexName(saved_index_name_);
  GotoSavedBookmark();
  AfterReopen();
}

const db::IndexDefinition* TZqaAdsTable::TableIndex(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const db::IndexDefinition& index : table_indexes_) {
    if (os::SameNameNoCase(index.name, name)) return &index;
  }
  return nullptr;
}

std::vector<std::string> TZqaAdsTable::IndexNames() const {
  std::vector<std::string> names;
  for (const db::IndexDefinition& index : table_indexes_) names.push_back(index.name);
  return names;
}

int TZqaAdsTable::GetIndexOrder(const std::string& name) const {
  for (size_t i = 0; i < table_indexes_.size(); ++i) {
    if (os::SameNameNoCase(table_indexes_[i].name, name)) return static_cast<int>(i);
  }
  RaiseTableError("GetIndexOrder: Indexname not found in IndexDefs: " + name);
}

void TZqaAdsTable::SetIndexName(const std::string& name) {
  if (!Active() || table_indexes_.empty()) return;
  std::string wanted = UpperText(TrimText(name));
  if (wanted.empty()) wanted = default_index_name_;
  CheckBrowseMode();
  if (wanted == "NATURAL") {
    index_name_.clear();
    current_index_name_.clear();
  } else if (!os::SameNameNoCase(wanted, index_name_)) {
    const db::IndexDefinition* index = TableIndex(wanted);
    if (!index) {
      RaiseTableError("SetIndexName: Table " + Display() + " does not have an index named: " + wanted);
    }
    index_name_ = index->name;
    current_index_name_ = wanted;
  } else {
    current_index_name_ = wanted;
  }
  RebuildView();
  First();
}

std::vector<int> TZqaAdsTable::KeyPositions(const db::IndexDefinition& index) const {
  std::vector<int> key;
  for (const std::string& name : index.fields) {
    const db::FieldInfo* field = db::FindField(fields_, name);
    if (!field) {
      throw EADSDatabaseError(db::kIndexDamaged, Display(),
                              "Index " + index.name + " of table " + Display() + " names a missing field " + name);
    }
    key.push_back(static_cast<int>(field - fields_.data()));
  }
  return key;
}

std::vector<db::FieldInfo> TZqaAdsTable::Segments(const std::vector<int>& key) const {
  std::vector<db::FieldInfo> segments;
  for (int position : key) segments.push_back(fields_[static_cast<size_t>(position)]);
  return segments;
}

db::View TZqaAdsTable::MakeView(bool with_filter) const {
  db::View view;
  if (const db::IndexDefinition* index = TableIndex(index_name_)) view.key = KeyPositions(*index);
  if (with_filter) {
    db::CompiledFilter filter = CompileFilterText(filter_text_);
    view.filter_sql = std::move(filter.where_sql);
    view.filter_bindings = std::move(filter.bindings);
  }
  return view;
}

void TZqaAdsTable::RebuildView() { view_ = MakeView(filtered_); }

}  // namespace dk6
