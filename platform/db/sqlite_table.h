// One open table in a SQLite file: keyset cursor moves, record writes,
// record locks in the file's _LOCKS table, and the structure changes that
// run inside one write transaction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/sqlite_handle.h"
#include "platform/db/table_store.h"

namespace dk6::db::sqlite {

class SqliteTable : public TableConnection {
 public:
  // An exclusive table takes the write lock now (kBusy when it cannot).
  SqliteTable(std::unique_ptr<Database> db, std::string table, OpenMode mode);
  ~SqliteTable() override;

  const std::vector<FieldInfo>& Fields() const override { return fields_; }
  std::vector<IndexDefinition> Indexes() override;

  std::optional<Record> First(const View& view) override;
  std::optional<Record> Last(const View& view) override;
  std::optional<Record> Next(const View& view, const Record& from) override;
  std::optional<Record> Prior(const View& view, const Record& from) override;
  std::optional<Record> Seek(const View& view, const std::vector<SqlValue>& key, bool nearest) override;
  std::optional<Record> Read(RecNo recno) override;
  int64_t Count(const View& view) override;
  std::vector<RecNo> RecNos(const View& view) override;

  RecNo Append(const std::vector<SqlValue>& values) override;
  void Update(RecNo recno, const std::vector<std::pair<int, SqlValue>>& changes, bool release_lock) override;
  void Delete(RecNo recno) override;

  LockOutcome Lock(RecNo recno) override;
  void Unlock(RecNo recno) override;

  void RebuildIndexes(const std::vector<IndexDefinition>& indexes) override;
  void Restructure(const std::vector<FieldInfo>& fields, const std::vector<IndexDefinition>& indexes) override;
  void Commit() override;

  void CopyTo(const std::string& path, const View& view) override;

 private:
  void SetFields(std::vector<FieldInfo> fields);
  void RequireExclusive(const char* operation) const;
  // "SELECT _RECNO, fields FROM table" with the view's filter and the extra
  // condition, ordered by the view's key (descending when backwards).
  std::string SelectSql(const View& view, const std::string& condition, bool backwards) const;
  std::optional<Record> One(const std::string& sql, const View& view, const std::vector<SqlValue>& extra);
  // The first record of the view in its order (backwards: the last) that
  // meets the condition on the key.
  std::optional<Record> Move(const View& view, const std::string& condition, const std::vector<SqlValue>& extra,
                             bool backwards);
  Record RowOf(const Query& query) const;
  std::vector<SqlValue> KeyOf(const View& view, const Record& record) const;
  std::string Placeholders(size_t first, size_t count) const;
  std::string KeyColumns(const View& view) const;
  bool HeldByOther(RecNo recno);
  // Inside a write: when another connection has changed the table's layout
  // since this one read it, values are carried into the stored layout by
  // field name (cut and checked like any assignment).
  void SyncStoredLayout();
  std::vector<std::pair<int, SqlValue>> ToStored(const std::vector<std::pair<int, SqlValue>>& values) const;

  std::unique_ptr<Database> db_;
  std::string table_;   // as named in the file
  std::string quoted_;  // the same, quoted for SQL
  OpenMode mode_;
  std::vector<FieldInfo> fields_;
  std::string columns_;            // the quoted field names joined by ","
  std::vector<FieldInfo> stored_;  // the layout in the file as last seen by a write
  int64_t schema_version_ = -1;
};

}  // namespace dk6::db::sqlite
