// How declared tables look inside a SQLite file: the column types (read back
// when the table is verified), the statements that create tables, indexes
// and the record-lock table, and the marks that tell our files from others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/schema.h"
#include "platform/db/sqlite_handle.h"
#include "platform/db/table_store.h"

namespace dk6::db::sqlite {

// PRAGMA application_id of every table file we write ("DK6T").
inline constexpr int32_t kApplicationId = 0x444B3654;
// PRAGMA user_version: the layout of the file (columns, _LOCKS).
inline constexpr int32_t kLayoutVersion = 1;

inline constexpr char kRecNoColumn[] = "_RECNO";
inline constexpr char kLocksTable[] = "_LOCKS";

// "CHAR(10)", "NUMERIC(7,2)", "DATE", "LOGICAL", "CLOB", "BLOB", "AUTOINC".
std::string ColumnType(const FieldInfo& field);
std::optional<FieldInfo> FieldFromColumn(const std::string& name, const std::string& declared_type);

// CREATE TABLE for the fields; schema may be "" or an attached database's
// quoted name followed by ".".
std::string CreateTableSql(const std::string& schema, const std::string& table, const std::vector<FieldInfo>& fields);
std::string CreateLocksSql(const std::string& schema);
std::string CreateIndexSql(const std::string& schema, const std::string& table, const IndexDefinition& index);

// The data table of the file: the one named base (any case), else the only
// table in it; empty when there is none.
std::optional<std::string> DataTable(Database& db, const std::string& base);

std::vector<FieldInfo> ReadFields(Database& db, const std::string& table);
std::vector<IndexDefinition> ReadIndexes(Database& db, const std::string& table);

}  // namespace dk6::db::sqlite
