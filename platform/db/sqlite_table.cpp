#include "platform/db/sqlite_table.h"

#include <ctime>

#include "platform/db/database_error.h"
#include "platform/db/field_value.h"
#include "platform/db/process_identity.h"
#include "platform/db/sqlite_schema.h"

namespace dk6::db::sqlite {
namespace {

// How many index entries a filtered move reads in key order before it lets
// the planner choose its own way.
constexpr int kIndexStretch = 256;

}  // namespace

SqliteTable::SqliteTable(std::unique_ptr<Database> db, std::string table, OpenMode mode)
    : db_(std::move(db)), table_(std::move(table)), quoted_(QuoteName(table_)), mode_(mode) {
  // The write lock first: a layout read before it may be replaced by another
  // writer while this connection waits for the lock.
  if (mode_ == OpenMode::kExclusive) db_->Exec("BEGIN IMMEDIATE");
  SetFields(ReadFields(*db_, table_));
}

SqliteTable::~SqliteTable() = default;  // closing the connection rolls back what was not committed

void SqliteTable::SetFields(std::vector<FieldInfo> fields) {
  fields_ = std::move(fields);
  columns_.clear();
  for (const FieldInfo& field : fields_) columns_ += "," + QuoteName(field.name);
}

std::vector<IndexDefinition> SqliteTable::Indexes() { return ReadIndexes(*db_, table_); }

std::string SqliteTable::Placeholders(size_t first, size_t count) const {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += (i ? ",?" : "?") + std::to_string(first + i);
  return text;
}

std::string SqliteTable::KeyColumns(const View& view) const {
  std::string text;
  for (int position : view.key) text += QuoteName(fields_.at(static_cast<size_t>(position)).name) + ",";
  return text + kRecNoColumn;
}

std::string SqliteTable::SelectSql(const View& view, const std::string& condition, bool backwards) const {
  std::string sql = std::string("SELECT ") + kRecNoColumn + columns_ + " FROM " + quoted_;
  std::string where;
  if (!view.filter_sql.empty()) where = "(" + view.filter_sql + ")";
  if (!condition.empty()) where += (where.empty() ? "" : " AND ") + condition;
  if (!where.empty()) sql += " WHERE " + where;
  const char* direction = backwards ? " DESC" : "";
  sql += " ORDER BY ";
  for (int position : view.key) sql += QuoteName(fields_.at(static_cast<size_t>(position)).name) + direction + ",";
  return sql + kRecNoColumn + direction;
}

Record SqliteTable::RowOf(const Query& query) const {
  Record record;
  record.recno = query.Int(0);
  record.values.reserve(fields_.size());
  for (size_t i = 0; i < fields_.size(); ++i) record.values.push_back(query.Value(static_cast<int>(i + 1), fields_[i]));
  return record;
}

std::vector<SqlValue> SqliteTable::KeyOf(const View& view, const Record& record) const {
  std::vector<SqlValue> key;
  for (int position : view.key) key.push_back(record.values.at(static_cast<size_t>(position)));
  key.push_back(record.recno);
  return key;
}

std::optional<Record> SqliteTable::One(const std::string& sql, const View& view, const std::vector<SqlValue>& extra) {
  Query query = db_->Prepare(sql + " LIMIT 1");
  query.BindAll(1, view.filter_bindings);
  query.BindAll(static_cast<int>(view.filter_bindings.size()) + 1, extra);
  if (!query.Step()) return std::nullopt;
  return RowOf(query);
}

std::optional<Record> SqliteTable::Move(const View& view, const std::string& condition,
                                        const std::vector<SqlValue>& extra, bool backwards) {
  if (!view.filter_sql.empty() && !view.key.empty()) {
    // Given a filter, the planner likes to pick an index for it and sort
    // every match to find the one next in key order, costly when many rows
    // match. Walking a stretch of the key's index first finds the next
    // match at once in the usual case; only a sparse filter goes on to the
    // planner's way. The stretch is read as a co-routine in its own order,
    // so the first row passing the filter is the next one.
    View unfiltered = view;
    unfiltered.filter_sql.clear();
    const std::string stretch = SelectSql(unfiltered, condition, backwards) + " LIMIT " + std::to_string(kIndexStretch);
    const std::string probe = "SELECT * FROM (" + stretch + ") WHERE (" + view.filter_sql + ")";
    if (auto found = One(probe, view, extra)) return found;
  }
  return One(SelectSql(view, condition, backwards), view, extra);
}

std::optional<Record> SqliteTable::First(const View& view) { return Move(view, "", {}, false); }

std::optional<Record> SqliteTable::Last(const View& view) { return Move(view, "", {}, true); }

std::optional<Record> SqliteTable::Next(const View& view, const Record& from) {
  const size_t first = view.filter_bindings.size() + 1;
  const std::string condition = "(" + KeyColumns(view) + ") > (" + Placeholders(first, view.key.size() + 1) + ")";
  return Move(view, condition, KeyOf(view, from), false);
}

std::optional<Record> SqliteTable::Prior(const View& view, const Record& from) {
  const size_t first = view.filter_bindings.size() + 1;
  const std::string condition = "(" + KeyColumns(view) + ") < (" + Placeholders(first, view.key.size() + 1) + ")";
  return Move(view, condition, KeyOf(view, from), true);
}

std::optional<Record> SqliteTable::Seek(const View& view, const std::vector<SqlValue>& key, bool nearest) {
  const size_t count = std::min(key.size(), view.key.size());
  if (count == 0) return First(view);
  const size_t first = view.filter_bindings.size() + 1;
  std::string condition;
  if (nearest) {
    std::string columns;
    for (size_t i = 0; i < count; ++i)
      columns += (i ? "," : "") + QuoteName(fields_.at(static_cast<size_t>(view.key[i])).name);
    condition = "(" + columns + ") >= (" + Placeholders(first, count) + ")";
  } else {
    for (size_t i = 0; i < count; ++i) {
      condition += (i ? " AND " : "") + QuoteName(fields_.at(static_cast<size_t>(view.key[i])).name) + " = ?" +
                   std::to_string(first + i);
    }
  }
  return One(SelectSql(view, condition, false), view,
             std::vector<SqlValue>(key.begin(), key.begin() + static_cast<long>(count)));
}

std::optional<Record> SqliteTable::Read(RecNo recno) {
  Query query = db_->Prepare(std::string("SELECT ") + kRecNoColumn + columns_ + " FROM " + quoted_ + " WHERE " +
                             kRecNoColumn + " = ?1");
  query.Bind(1, recno);
  if (!query.Step()) return std::nullopt;
  return RowOf(query);
}

int64_t SqliteTable::Count(const View& view) {
  std::string sql = "SELECT count(*) FROM " + quoted_;
  if (!view.filter_sql.empty()) sql += " WHERE (" + view.filter_sql + ")";
  Query query = db_->Prepare(sql);
  query.BindAll(1, view.filter_bindings);
  return query.Step() ? query.Int(0) : 0;
}

std::vector<RecNo> SqliteTable::RecNos(const View& view) {
  std::string sql = SelectSql(view, "", false);
  // Only the numbers are wanted: swap the column list for the record number.
  sql.replace(0, sql.find(" FROM "), std::string("SELECT ") + kRecNoColumn);
  Query query = db_->Prepare(sql);
  query.BindAll(1, view.filter_bindings);
  std::vector<RecNo> recnos;
  while (query.Step()) recnos.push_back(query.Int(0));
  return recnos;
}

void SqliteTable::SyncStoredLayout() {
  const int64_t version = db_->QueryInt("PRAGMA schema_version");
  if (version == schema_version_) return;
  stored_ = ReadFields(*db_, table_);
  schema_version_ = version;
}

std::vector<std::pair<int, SqlValue>> SqliteTable::ToStored(const std::vector<std::pair<int, SqlValue>>& values) const {
  std::vector<std::pair<int, SqlValue>> stored;
  for (const auto& [position, value] : values) {
    const FieldInfo& field = fields_.at(static_cast<size_t>(position));
    const FieldInfo* target = FindField(stored_, field.name);
    if (!target) continue;  // the field is no longer in the table
    const bool same =
        target->type == field.type && target->length == field.length && target->decimals == field.decimals;
    try {
      stored.emplace_back(static_cast<int>(target - stored_.data()),
                          same ? value : ConvertValue(field, value, *target));
    } catch (const EADSDatabaseError& e) {
      throw EADSDatabaseError(e.code(), db_->display(), std::string(e.what()) + " in table " + db_->display());
    }
  }
  return stored;
}

RecNo SqliteTable::Append(const std::vector<SqlValue>& values) {
  WriteTransaction transaction(*db_);
  SyncStoredLayout();
  std::vector<std::pair<int, SqlValue>> row;
  for (size_t i = 0; i < fields_.size() && i < values.size(); ++i) row.emplace_back(static_cast<int>(i), values[i]);
  row = ToStored(row);
  std::string columns;
  for (auto& [position, value] : row) {
    const FieldInfo& field = stored_[static_cast<size_t>(position)];
    columns += (columns.empty() ? "" : ",") + QuoteName(field.name);
    if (field.type != FieldType::kAutoInc) continue;
    Query next = db_->Prepare("SELECT COALESCE(MAX(" + QuoteName(field.name) + "), 0) + 1 FROM " + quoted_);
    value = next.Step() ? next.Int(0) : 1;
  }
  std::string sql = "INSERT INTO " + quoted_;
  sql += row.empty() ? " DEFAULT VALUES" : "(" + columns + ") VALUES(" + Placeholders(1, row.size()) + ")";
  {
    Query insert = db_->Prepare(sql);
    for (size_t i = 0; i < row.size(); ++i) insert.Bind(static_cast<int>(i + 1), row[i].second);
    insert.Run();
  }
  const RecNo recno = sqlite3_last_insert_rowid(db_->handle());
  transaction.Commit();
  return recno;
}

void SqliteTable::Update(RecNo recno, const std::vector<std::pair<int, SqlValue>>& new_values, bool release_lock) {
  WriteTransaction transaction(*db_);
  SyncStoredLayout();
  const std::vector<std::pair<int, SqlValue>> changes = ToStored(new_values);
  if (!changes.empty()) {
    std::string sql = "UPDATE " + quoted_ + " SET ";
    for (size_t i = 0; i < changes.size(); ++i) {
      sql += (i ? "," : "") + QuoteName(stored_.at(static_cast<size_t>(changes[i].first)).name) + " = ?" +
             std::to_string(i + 1);
    }
    sql += std::string(" WHERE ") + kRecNoColumn + " = ?" + std::to_string(changes.size() + 1);
    Query update = db_->Prepare(sql);
    for (size_t i = 0; i < changes.size(); ++i) update.Bind(static_cast<int>(i + 1), changes[i].second);
    update.Bind(static_cast<int>(changes.size() + 1), recno);
    update.Run();
    if (sqlite3_changes(db_->handle()) == 0) {
      throw EADSDatabaseError(kRecordDeleted, db_->display(),
                              "Record " + std::to_string(recno) + " is no longer in table " + db_->display());
    }
  }
  if (release_lock) {
    const ProcessIdentity self = CurrentProcess();
    Query unlock =
        db_->Prepare(std::string("DELETE FROM ") + kLocksTable + " WHERE RECNO = ?1 AND PID = ?2 AND PSTART = ?3");
    unlock.Bind(1, recno).Bind(2, self.pid).Bind(3, self.start).Run();
  }
  transaction.Commit();
}

bool SqliteTable::HeldByOther(RecNo recno) {
  Query query = db_->Prepare(std::string("SELECT PID, PSTART FROM ") + kLocksTable + " WHERE RECNO = ?1");
  query.Bind(1, recno);
  if (!query.Step()) return false;
  const ProcessIdentity owner{query.Int(0), query.Int(1)};
  return !(owner == CurrentProcess()) && IsRunning(owner);
}

void SqliteTable::Delete(RecNo recno) {
  WriteTransaction transaction(*db_);
  if (HeldByOther(recno)) {
    throw EADSDatabaseError(
        kRecordLocked, db_->display(),
        "Record " + std::to_string(recno) + " of table " + db_->display() + " is locked by another user");
  }
  db_->Prepare("DELETE FROM " + quoted_ + " WHERE " + kRecNoColumn + " = ?1").Bind(1, recno).Run();
  db_->Prepare(std::string("DELETE FROM ") + kLocksTable + " WHERE RECNO = ?1").Bind(1, recno).Run();
  transaction.Commit();
}

LockOutcome SqliteTable::Lock(RecNo recno) {
  WriteTransaction transaction(*db_);
  {
    Query exists = db_->Prepare("SELECT 1 FROM " + quoted_ + " WHERE " + kRecNoColumn + " = ?1");
    exists.Bind(1, recno);
    if (!exists.Step()) {
      throw EADSDatabaseError(kRecordDeleted, db_->display(),
                              "Record " + std::to_string(recno) + " is no longer in table " + db_->display());
    }
  }
  // A lock row of a process that has ended is stale: it is replaced.
  if (HeldByOther(recno)) return LockOutcome::kHeldByOther;
  const ProcessIdentity self = CurrentProcess();
  db_->Prepare(std::string("INSERT OR REPLACE INTO ") + kLocksTable + "(RECNO, PID, PSTART, AT) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, recno)
      .Bind(2, self.pid)
      .Bind(3, self.start)
      .Bind(4, static_cast<int64_t>(std::time(nullptr)))
      .Run();
  transaction.Commit();
  return LockOutcome::kLocked;
}

void SqliteTable::Unlock(RecNo recno) {
  const ProcessIdentity self = CurrentProcess();
  db_->Prepare(std::string("DELETE FROM ") + kLocksTable + " WHERE RECNO = ?1 AND PID = ?2 AND PSTART = ?3")
      .Bind(1, recno)
      .Bind(2, self.pid)
      .Bind(3, self.start)
      .Run();
}

void SqliteTable::RequireExclusive(const char* operation) const {
  if (mode_ != OpenMode::kExclusive || !db_->InTransaction()) {
    throw EADSDatabaseError(kEngineError, db_->display(),
                            std::string(operation) + " needs table " + db_->display() + " opened exclusively");
  }
}

void SqliteTable::Commit() {
  RequireExclusive("Commit");
  db_->Exec("COMMIT");
}

}  // namespace dk6::db::sqlite
