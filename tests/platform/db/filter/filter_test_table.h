// A table in an in-memory SQLite database, laid out in the storage forms of
// the table engine, to run compiled filters against.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/db/filter/filter_compiler.h"
#include "platform/db/schema.h"

namespace dk6::db::testing {

class FilterTestTable {
 public:
  FilterTestTable(std::string name, std::vector<FieldInfo> fields)
      : name_(std::move(name)), fields_(std::move(fields)) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
    std::string create = "CREATE TABLE \"" + name_ + "\" (\"_RECNO\" INTEGER PRIMARY KEY";
    for (const FieldInfo& field : fields_) create += ", \"" + field.name + "\" " + ColumnDeclaration(field);
    Execute(create + ")");
  }
  ~FilterTestTable() { sqlite3_close(db_); }
  FilterTestTable(const FilterTestTable&) = delete;
  FilterTestTable& operator=(const FilterTestTable&) = delete;

  const std::vector<FieldInfo>& fields() const { return fields_; }
  sqlite3* db() const { return db_; }

  // Appends a row: one value per declared field, in declaration order.
  void Insert(const std::vector<SqlValue>& values) {
    std::string sql = "INSERT INTO \"" + name_ + "\" (";
    std::string marks;
    for (size_t i = 0; i < fields_.size(); ++i) {
      sql += (i > 0 ? ", \"" : "\"") + fields_[i].name + "\"";
      marks += i > 0 ? ", ?" : "?";
    }
    Statement statement(db_, sql + ") VALUES (" + marks + ")");
    for (size_t i = 0; i < values.size(); ++i) statement.Bind(static_cast<int>(i + 1), values[i]);
    statement.StepToEnd();
  }

  // The values of `key` (an integer field) of the rows the filter selects,
  // in record order. `context` is a condition of the caller that the filter
  // is ANDed to; it uses parameters ?1..?context_parameters.
  std::vector<int64_t> Select(const std::string& filter, const std::string& key, const std::string& context = "",
                              const std::vector<SqlValue>& context_values = {}) const {
    const CompiledFilter compiled = CompileFilter(filter, fields_, static_cast<int>(context_values.size()) + 1);
    std::string where = compiled.where_sql;
    if (!context.empty()) where = "(" + context + ") AND " + where;
    Statement statement(db_, "SELECT \"" + key + "\" FROM \"" + name_ + "\" WHERE " + where + " ORDER BY \"_RECNO\"");
    int number = 1;
    for (const SqlValue& value : context_values) statement.Bind(number++, value);
    for (const SqlValue& value : compiled.bindings) statement.Bind(number++, value);
    std::vector<int64_t> keys;
    while (statement.Step()) keys.push_back(sqlite3_column_int64(statement.get(), 0));
    return keys;
  }

  // Whether SQLite accepts the compiled filter inside a keyset move of the
  // table engine; the error text when not.
  std::string PrepareError(const CompiledFilter& compiled) const {
    sqlite3_stmt* statement = nullptr;
    const std::string key = "\"" + fields_.front().name + "\"";
    const std::string sql = "SELECT * FROM \"" + name_ + "\" WHERE (" + key + ", \"_RECNO\") > (?1, ?2) AND " +
                            compiled.where_sql + " ORDER BY " + key + ", \"_RECNO\" LIMIT 1";
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    std::string error = rc == SQLITE_OK ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return error;
  }

  int64_t CountRows() const {
    Statement statement(db_, "SELECT count(*) FROM \"" + name_ + "\"");
    statement.Step();
    return sqlite3_column_int64(statement.get(), 0);
  }

  void Execute(const std::string& sql) const {
    Statement statement(db_, sql);
    statement.StepToEnd();
  }

 private:
  class Statement {
   public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
      if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
      }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return statement_; }

    void Bind(int number, const SqlValue& value) {
      int rc = SQLITE_OK;
      if (const auto* integer = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(statement_, number, *integer);
      } else if (const auto* real = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(statement_, number, *real);
      } else {
        const std::string& text = std::get<std::string>(value);
        rc = sqlite3_bind_text(statement_, number, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }

    bool Step() {
      const int rc = sqlite3_step(statement_);
      if (rc == SQLITE_ROW) return true;
      if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
      return false;
    }
    void StepToEnd() {
      while (Step()) {
      }
    }

   private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
  };

  static std::string ColumnDeclaration(const FieldInfo& field) {
    const std::string n = std::to_string(field.length);
    const std::string d = std::to_string(field.decimals);
    switch (field.type) {
      case FieldType::kChar:
        return "CHAR(" + n + ") NOT NULL DEFAULT ''";
      case FieldType::kNumeric:
        return "NUMERIC(" + n + "," + d + ") NOT NULL DEFAULT 0";
      case FieldType::kDate:
        return "DATE NOT NULL DEFAULT 0";
      case FieldType::kLogical:
        return "LOGICAL NOT NULL DEFAULT 0";
      case FieldType::kMemo:
        return "CLOB NOT NULL DEFAULT ''";
      case FieldType::kBinary:
        return "BLOB";
      case FieldType::kAutoInc:
        return "INTEGER NOT NULL DEFAULT 0";
    }
    return "";
  }

  std::string name_;
  std::vector<FieldInfo> fields_;
  sqlite3* db_ = nullptr;
};

}  // namespace dk6::db::testing
