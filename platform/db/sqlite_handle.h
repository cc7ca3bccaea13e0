// Thin owners of SQLite handles: a database connection with a cache of
// prepared statements, and a statement in use. Every failure becomes an
// EADSDatabaseError naming the table.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/schema.h"

namespace dk6::db::sqlite {

class Database;

// A prepared statement borrowed from the cache for one execution; reset on
// destruction so no read transaction outlives the call.
class Query {
 public:
  Query(Database& db, sqlite3_stmt* stmt);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& Bind(int index, const SqlValue& value);
  Query& Bind(int index, int64_t value);
  Query& BindText(int index, std::string_view text);
  // Binds the values to ?first, ?first+1, ...
  Query& BindAll(int first, const std::vector<SqlValue>& values);

  // True while a row is available.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  // The column as stored, for a field of the given type.
  SqlValue Value(int column, const FieldInfo& field) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_;
};

class Database {
 public:
  // Opens the file; flags as for sqlite3_open_v2.
  Database(const std::string& path, int flags, std::string display);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  sqlite3* handle() const { return db_; }
  const std::string& display() const { return display_; }

  void Exec(const std::string& sql);
  // A cached prepared statement.
  Query Prepare(const std::string& sql);
  // Single-value queries.
  int64_t QueryInt(const std::string& sql);
  void SetBusyTimeout(int milliseconds);

  bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
  void ClearCache();

  // Raises the error the result code stands for. A damaged file is examined
  // first: damage confined to indexes is kIndexDamaged, anything else
  // kCorrupt.
  [[noreturn]] void Fail(int rc, std::string_view context = {});

 private:
  friend class Query;
  bool DamageIsInIndexesOnly();

  sqlite3* db_ = nullptr;
  std::string display_;
  std::map<std::string, sqlite3_stmt*> cache_;
  int queries_in_use_ = 0;  // the cache is only emptied when none is in use
};

// A write transaction taken at once (BEGIN IMMEDIATE) unless one is open
// already; rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Database& db);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();
  void Commit();

 private:
  Database& db_;
  bool owner_ = false;
};

// "NAME" with any double quote doubled.
std::string QuoteName(std::string_view name);

}  // namespace dk6::db::sqlite
