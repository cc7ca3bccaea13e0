#include "platform/db/sqlite_handle.h"

#include <cmath>

#include "platform/db/database_error.h"

namespace dk6::db::sqlite {
namespace {

// Statements are cached by their text; filters and changed-column sets make
// the set open-ended, so it is emptied now and then.
constexpr size_t kMaxCachedStatements = 256;

}  // namespace

Query::Query(Database& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) { ++db_.queries_in_use_; }

Query::~Query() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  --db_.queries_in_use_;
}

Query& Query::Bind(int index, const SqlValue& value) {
  int rc;
  if (auto* i = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else {
    const std::string& s = std::get<std::string>(value);
    rc = sqlite3_bind_text64(stmt_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) db_.Fail(rc);
  return *this;
}

Query& Query::Bind(int index, int64_t value) { return Bind(index, SqlValue{value}); }

Query& Query::BindText(int index, std::string_view text) { return Bind(index, SqlValue{std::string(text)}); }

Query& Query::BindAll(int first, const std::vector<SqlValue>& values) {
  for (size_t i = 0; i < values.size(); ++i) Bind(first + static_cast<int>(i), values[i]);
  return *this;
}

bool Query::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const int extended = sqlite3_extended_errcode(db_.handle());
  sqlite3_reset(stmt_);
  db_.Fail(extended);
}

void Query::Run() {
  while (Step()) {
  }
}

int64_t Query::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Query::Text(int column) const {
  // Bytes as stored: no transcoding, bytes above 0x7F kept.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

SqlValue Query::Value(int column, const FieldInfo& field) const {
  const int type = sqlite3_column_type(stmt_, column);
  switch (field.type) {
    case FieldType::kChar:
    case FieldType::kMemo:
    case FieldType::kBinary:
      return type == SQLITE_NULL ? std::string() : Text(column);
    case FieldType::kNumeric:
      if (field.decimals > 0) return sqlite3_column_double(stmt_, column);
      if (type == SQLITE_FLOAT) return static_cast<int64_t>(std::llround(sqlite3_column_double(stmt_, column)));
      return Int(column);
    default:
      return Int(column);
  }
}

Database::Database(const std::string& path, int flags, std::string display) : display_(std::move(display)) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw EADSDatabaseError(rc == SQLITE_NOTADB ? kNotOurFile : kEngineError, display_,
                            "Unable to open table " + display_ + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() {
  ClearCache();
  sqlite3_close_v2(db_);
}

void Database::ClearCache() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
}

void Database::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

void Database::Exec(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(sqlite3_extended_errcode(db_));
}

Query Database::Prepare(const std::string& sql) {
  auto found = cache_.find(sql);
  if (found != cache_.end()) return Query(*this, found->second);
  if (cache_.size() >= kMaxCachedStatements && queries_in_use_ == 0) ClearCache();
  sqlite3_stmt* stmt = nullptr;
  const int rc =
      sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) Fail(sqlite3_extended_errcode(db_));
  cache_.emplace(sql, stmt);
  return Query(*this, stmt);
}

int64_t Database::QueryInt(const std::string& sql) {
  Query query = Prepare(sql);
  return query.Step() ? query.Int(0) : 0;
}

bool Database::DamageIsInIndexesOnly() {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check(100)", -1, &stmt, nullptr) != SQLITE_OK) return false;
  bool indexes_only = true;
  bool any = false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string line = text ? text : "";
    if (line == "ok") continue;
    any = true;
    // "row 5 missing from index X", "wrong # of entries in index X", ...
    if (line.find(" index ") == std::string::npos) indexes_only = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE && any && indexes_only;
}

void Database::Fail(int rc, std::string_view context) {
  const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  const std::string where = context.empty() ? std::string() : std::string(context) + ": ";
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw EADSDatabaseError(kBusy, display_, where + "Table " + display_ + " is busy");
    case SQLITE_READONLY:
      throw EADSDatabaseError(kReadOnly, display_, where + "Table " + display_ + " is read-only");
    case SQLITE_NOTADB:
      throw EADSDatabaseError(kNotOurFile, display_, where + "File is not a table of this system: " + display_);
    case SQLITE_CORRUPT:
      if (rc == SQLITE_CORRUPT_INDEX || DamageIsInIndexesOnly())
        throw EADSDatabaseError(kIndexDamaged, display_, where + "Index of table " + display_ + " is damaged");
      throw EADSDatabaseError(kCorrupt, display_, where + "Table " + display_ + " is damaged: " + detail);
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE)
        throw EADSDatabaseError(kDuplicateKey, display_, where + "Duplicate key in table " + display_);
      break;
    default:
      break;
  }
  throw EADSDatabaseError(kEngineError, display_, where + "Database error in table " + display_ + ": " + detail);
}

WriteTransaction::WriteTransaction(Database& db) : db_(db) {
  if (db_.InTransaction()) return;
  db_.Exec("BEGIN IMMEDIATE");
  owner_ = true;
}

WriteTransaction::~WriteTransaction() {
  if (owner_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::Commit() {
  if (!owner_) return;
  db_.Exec("COMMIT");
  owner_ = false;
}

std::string QuoteName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace dk6::db::sqlite
