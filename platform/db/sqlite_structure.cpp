// Structure changes and copies of a SQLite table. Index rebuilds and
// restructures run inside the exclusive connection's one write transaction:
// no other process writes in between and nobody sees a half-done table.
#include <cstdio>

#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/db/database_error.h"
#include "platform/db/field_value.h"
#include "platform/db/sqlite_schema.h"
#include "platform/db/sqlite_table.h"

namespace dk6::db::sqlite {
namespace {

constexpr char kTempTable[] = "ADSTEMP";
constexpr char kCopySchema[] = "\"copy\".";

}  // namespace

void SqliteTable::RebuildIndexes(const std::vector<IndexDefinition>& indexes) {
  RequireExclusive("RebuildIndexes");
  for (const IndexDefinition& index : ReadIndexes(*db_, table_)) db_->Exec("DROP INDEX " + QuoteName(index.name));
  for (IndexDefinition index : indexes) {
    for (std::string& name : index.fields) {
      const FieldInfo* field = FindField(fields_, name);
      if (!field) {
        throw EADSDatabaseError(
            kUnknownField, db_->display(),
            "Index " + index.name + " names field " + name + ", which is not in table " + db_->display());
      }
      name = field->name;
    }
    db_->Exec(CreateIndexSql("", table_, index));
  }
}

void SqliteTable::Restructure(const std::vector<FieldInfo>& fields, const std::vector<IndexDefinition>& indexes) {
  RequireExclusive("Restructure");
  db_->Exec(std::string("DROP TABLE IF EXISTS ") + kTempTable);
  db_->Exec(CreateTableSql("", kTempTable, fields));

  // Each value goes to the field of the same name; new fields start empty.
  std::vector<const FieldInfo*> sources;
  std::string columns;
  for (const FieldInfo& field : fields) {
    sources.push_back(FindField(fields_, field.name));
    columns += "," + QuoteName(field.name);
  }
  const std::string insert_sql = std::string("INSERT INTO ") + kTempTable + "(" + kRecNoColumn + columns + ") VALUES(" +
                                 Placeholders(1, fields.size() + 1) + ")";
  {
    Query read = db_->Prepare(std::string("SELECT ") + kRecNoColumn + columns_ + " FROM " + quoted_ + " ORDER BY " +
                              kRecNoColumn);
    while (read.Step()) {
      const Record old = RowOf(read);
      Query insert = db_->Prepare(insert_sql);
      insert.Bind(1, old.recno);
      for (size_t i = 0; i < fields.size(); ++i) {
        SqlValue value = EmptyValue(fields[i]);
        if (sources[i]) {
          const auto from = static_cast<size_t>(sources[i] - fields_.data());
          try {
            value = ConvertValue(fields_[from], old.values[from], fields[i]);
          } catch (const EADSDatabaseError& e) {
            throw EADSDatabaseError(
                e.code(), db_->display(),
                "Restructure of table " + db_->display() + ", record " + std::to_string(old.recno) + ": " + e.what());
          }
        }
        insert.Bind(static_cast<int>(i + 2), value);
      }
      insert.Run();
    }
  }

  // Record numbers continue where the old table left off.
  int64_t sequence = 0;
  {
    Query query = db_->Prepare("SELECT seq FROM sqlite_sequence WHERE name = ?1");
    query.BindText(1, table_);
    if (query.Step()) sequence = query.Int(0);
  }
  db_->Exec("DROP TABLE " + quoted_);
  db_->Exec(std::string("ALTER TABLE ") + kTempTable + " RENAME TO " + quoted_);
  db_->Prepare("DELETE FROM sqlite_sequence WHERE name = ?1 AND seq < ?2").BindText(1, table_).Bind(2, sequence).Run();
  db_->Prepare(
         "INSERT INTO sqlite_sequence(name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
         "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)")
      .BindText(1, table_)
      .Bind(2, sequence)
      .Run();
  db_->ClearCache();
  SetFields(fields);
  RebuildIndexes(indexes);
}

void SqliteTable::CopyTo(const std::string& path, const View& view) {
  if (db_->InTransaction()) {
    throw EADSDatabaseError(kEngineError, db_->display(),
                            "Table " + db_->display() + " cannot be copied while it is opened exclusively");
  }
  const std::string target_table = UpperText(StripExtension(GetPathFileName(path)));
  const std::string temp = path + ".part";
  std::remove(temp.c_str());
  // Our connections may not create files; an empty file is an empty database.
  if (FILE* empty = std::fopen(temp.c_str(), "wb")) {
    std::fclose(empty);
  } else {
    throw EADSDatabaseError(kEngineError, db_->display(),
                            "Unable to create the copy " + temp + " of table " + db_->display());
  }
  db_->Prepare("ATTACH DATABASE ?1 AS \"copy\"").BindText(1, temp).Run();
  try {
    db_->Exec(std::string("PRAGMA ") + kCopySchema + "application_id = " + std::to_string(kApplicationId));
    db_->Exec(std::string("PRAGMA ") + kCopySchema + "user_version = " + std::to_string(kLayoutVersion));
    db_->Exec(std::string("PRAGMA ") + kCopySchema + "synchronous = FULL");
    db_->Exec("BEGIN");
    db_->Exec(CreateTableSql(kCopySchema, target_table, fields_));
    db_->Exec(CreateLocksSql(kCopySchema));
    std::string select = std::string("SELECT ") + kRecNoColumn + columns_ + " FROM main." + quoted_;
    if (!view.filter_sql.empty()) select += " WHERE (" + view.filter_sql + ")";
    db_->Prepare(std::string("INSERT INTO ") + kCopySchema + QuoteName(target_table) + "(" + kRecNoColumn + columns_ +
                 ") " + select + " ORDER BY " + kRecNoColumn)
        .BindAll(1, view.filter_bindings)
        .Run();
    for (const IndexDefinition& index : ReadIndexes(*db_, table_)) {
      db_->Exec(CreateIndexSql(kCopySchema, target_table, index));
    }
    db_->Exec("COMMIT");
    db_->ClearCache();  // statements naming the attached file must go before it is detached
    db_->Exec("DETACH DATABASE \"copy\"");
  } catch (...) {
    if (db_->InTransaction()) sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    db_->ClearCache();
    sqlite3_exec(db_->handle(), "DETACH DATABASE \"copy\"", nullptr, nullptr, nullptr);
    std::remove(temp.c_str());
    throw;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw EADSDatabaseError(kEngineError, db_->display(),
                            "Unable to write the copy of table " + db_->display() + " to " + path);
  }
}

}  // namespace dk6::db::sqlite
