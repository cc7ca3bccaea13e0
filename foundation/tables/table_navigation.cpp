// Cursor moves, filters, seeks, bookmarks, counts and copies.
#include "foundation/tables/table_base.h"
#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/db/field_value.h"
#include "platform/db/filter/filter_compiler.h"

namespace dk6 {

db::CompiledFilter TZqaAdsTable::CompileFilterText(const std::string& text) const {
  if (TrimText(text).empty()) return {};
  try {
    return db::CompileFilter(text, fields_, 1);
  } catch (const db::FilterError& e) {
    int code = db::kFilterSyntax;
    if (e.kind() == db::FilterErrorKind::kUnknownField) code = db::kUnknownField;
    if (e.kind() == db::FilterErrorKind::kTypeMismatch) code = db::kTypeMismatch;
    throw EADSDatabaseError(code, Display(), std::string(e.what()) + " (filter of table " + Display() + ")");
  }
}

db::View TZqaAdsTable::FindView() const { return MakeView(true); }

void TZqaAdsTable::Position(std::optional<db::Record> record) {
  current_ = std::move(record);
  eof_ = bof_ = !current_;
}

void TZqaAdsTable::First() {
  CheckOpen("First");
  CheckBrowseMode();
  current_ = connection_->First(view_);
  bof_ = true;
  eof_ = !current_;
}

void TZqaAdsTable::Last() {
  CheckOpen("Last");
  CheckBrowseMode();
  current_ = connection_->Last(view_);
  eof_ = true;
  bof_ = !current_;
}

void TZqaAdsTable::Next() {
  CheckOpen("Next");
  CheckBrowseMode();
  if (!current_) return;
  // The position is the current record's key as last read: a record that
  // was changed or left the filter meanwhile still marks the place.
  if (auto next = connection_->Next(view_, *current_)) {
    current_ = std::move(next);
    eof_ = bof_ = false;
  } else {
    eof_ = true;
  }
}

void TZqaAdsTable::Prior() {
  CheckOpen("Prior");
  CheckBrowseMode();
  if (!current_) return;
  if (auto prior = connection_->Prior(view_, *current_)) {
    current_ = std::move(prior);
    eof_ = bof_ = false;
  } else {
    bof_ = true;
  }
}

void TZqaAdsTable::Refresh() {
  CheckOpen("Refresh");
  CheckBrowseMode();
  if (!current_) {
    First();
    return;
  }
  if (auto fresh = connection_->Read(current_->recno)) {
    current_ = std::move(fresh);
  } else if (auto next = connection_->Next(view_, *current_)) {
    current_ = std::move(next);
  } else if (auto prior = connection_->Prior(view_, *current_)) {
    current_ = std::move(prior);
    eof_ = true;
  } else {
    Position(std::nullopt);
  }
}

void TZqaAdsTable::SetFilter(const std::string& text) {
  if (Active() && filtered_) {
    CheckBrowseMode();
    db::CompiledFilter filter = CompileFilterText(text);  // a bad text changes nothing
    filter_text_ = text;
    view_.filter_sql = std::move(filter.where_sql);
    view_.filter_bindings = std::move(filter.bindings);
    First();
  } else {
    filter_text_ = text;
  }
}

void TZqaAdsTable::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  if (!Active()) {
    filtered_ = filtered;
    return;
  }
  CheckBrowseMode();
  db::CompiledFilter filter = filtered ? CompileFilterText(filter_text_) : db::CompiledFilter{};
  filtered_ = filtered;
  view_.filter_sql = std::move(filter.where_sql);
  view_.filter_bindings = std::move(filter.bindings);
  First();
}

bool TZqaAdsTable::FindFirst() {
  CheckOpen("FindFirst");
  CheckBrowseMode();
  auto found = connection_->First(FindView());
  const bool any = found.has_value();
  if (any) Position(std::move(found));
  return any;
}

bool TZqaAdsTable::FindLast() {
  CheckOpen("FindLast");
  CheckBrowseMode();
  auto found = connection_->Last(FindView());
  const bool any = found.has_value();
  if (any) Position(std::move(found));
  return any;
}

bool TZqaAdsTable::FindNext() {
  CheckOpen("FindNext");
  CheckBrowseMode();
  if (!current_) return FindFirst();
  auto found = connection_->Next(FindView(), *current_);
  const bool any = found.has_value();
  if (any) Position(std::move(found));
  return any;
}

bool TZqaAdsTable::FindPrior() {
  CheckOpen("FindPrior");
  CheckBrowseMode();
  if (!current_) return FindLast();
  auto found = connection_->Prior(FindView(), *current_);
  const bool any = found.has_value();
  if (any) Position(std::move(found));
  return any;
}

int64_t TZqaAdsTable::RecordCount() {
  CheckOpen("RecordCount");
  return connection_->Count(count_respects_filter_ && filtered_ ? view_ : db::View{});
}

std::vector<TBookmark> TZqaAdsTable::SnapshotRecnos() {
  CheckOpen("SnapshotRecnos");
  return connection_->RecNos(view_);
}

void TZqaAdsTable::CopyToFile(const std::string& path) {
  CheckOpen("CopyToFile");
  CheckBrowseMode();
  connection_->CopyTo(NativePath(path), filtered_ ? view_ : db::View{});
}

TBookmark TZqaAdsTable::GetBookmark() const { return current_ ? current_->recno : 0; }

void TZqaAdsTable::GotoBookmark(TBookmark bookmark) {
  CheckOpen("GotoBookmark");
  CheckBrowseMode();
  auto record = connection_->Read(bookmark);
  if (!record) {
    throw EADSDatabaseError(db::kRecordDeleted, Display(),
                            "Record " + std::to_string(bookmark) + " not found in table " + Display());
  }
  Position(std::move(record));
}

void TZqaAdsTable::SaveBookmark() {
  saved_bookmark_.reset();
  if (Active() && current_) saved_bookmark_ = current_->recno;
}

void TZqaAdsTable::GotoSavedBookmark() {
  if (!saved_bookmark_) return;
  try {
    GotoBookmark(*saved_bookmark_);
  } catch (const std::exception&) {
    throw std::runtime_error("Could not go to bookmark for table " + table_name_);
  }
}

std::string TZqaAdsTable::GetCurrentKey() const {
  if (table_indexes_.empty() || state_ == TDataSetState::dsInsert || !current_) return "";
  const db::IndexDefinition* primary = TableIndex(default_index_name_);
  if (!primary) return "";
  const std::vector<int> key = KeyPositions(*primary);
  std::vector<db::SqlValue> values;
  for (int position : key) values.push_back(current_->values[static_cast<size_t>(position)]);
  return db::KeyText(Segments(key), values);
}

bool TZqaAdsTable::SeekValues(const std::vector<db::SqlValue>& values, bool nearest) {
  CheckBrowseMode();
  auto record = connection_->Seek(view_, values, nearest);
  if (!record) {
    // Nothing at or after the key: the cursor rests on the last record.
    Position(connection_->Last(view_));
    return false;
  }
  bool found = true;
  for (size_t i = 0; i < values.size() && i < view_.key.size(); ++i) {
    found = found && record->values[static_cast<size_t>(view_.key[i])] == values[i];
  }
  Position(std::move(record));
  return found;
}

bool TZqaAdsTable::SeekExact(const std::string& key) {
  CheckOpen("SeekExact");
  if (view_.key.empty()) RaiseTableError("SeekExact: Table " + Display() + " has no index selected");
  return SeekValues(Converted([&] { return db::KeyValues(Segments(view_.key), key); }), false);
}

bool TZqaAdsTable::SeekNearest(const std::string& key) {
  CheckOpen("SeekNearest");
  if (view_.key.empty()) RaiseTableError("SeekNearest: Table " + Display() + " has no index selected");
  return SeekValues(Converted([&] { return db::KeyValues(Segments(view_.key), key); }), true);
}

std::vector<db::SqlValue> TZqaAdsTable::KeyFromTexts(const std::vector<std::string>& values) const {
  const std::vector<db::FieldInfo> segments = Segments(view_.key);
  std::vector<db::SqlValue> key;
  for (size_t i = 0; i < values.size() && i < segments.size(); ++i) {
    key.push_back(Converted([&] { return db::ValueFromText(segments[i], values[i]); }));
  }
  return key;
}

bool TZqaAdsTable::FindKey(const std::vector<std::string>& values) {
  CheckOpen("FindKey");
  if (view_.key.empty()) RaiseTableError("FindKey: Table " + Display() + " has no index selected");
  return SeekValues(KeyFromTexts(values), false);
}

bool TZqaAdsTable::FindNearest(const std::vector<std::string>& values) {
  CheckOpen("FindNearest");
  if (view_.key.empty()) RaiseTableError("FindNearest: Table " + Display() + " has no index selected");
  try {
    return SeekValues(KeyFromTexts(values), true);
  } catch (const EADSDatabaseError& e) {
    if (e.code() != db::kIndexDamaged) throw;
  }
  Reindex();
  SetIndexName(current_index_name_);
  return SeekValues(KeyFromTexts(values), true);
}

}  // namespace dk6
