// The table engine: tables of declared fields with named indexes, read
// through navigational cursors, written record by record, with record locks
// that hold across processes.
//
// The interface is kept to what a navigational table needs so that a
// client/server database can stand behind it as well as the embedded one:
// a TableStore is the place where tables live (a folder of table files), a
// TableConnection one open table. Positions are keysets (the current
// record's key values and record number), never server-side cursors, so
// every move sees what other programs have committed.
//
// Every failure raises EADSDatabaseError with one of the DbCondition codes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/schema.h"

namespace dk6::db {

// The record number: identity, bookmark and tie-break of every order. A
// number is never given out again, not even after its record was deleted.
using RecNo = int64_t;

struct Record {
  RecNo recno = 0;
  std::vector<SqlValue> values;  // in the order of the connection's Fields()
};

struct IndexDefinition {
  std::string name;                 // as created; looked up without regard to case
  std::vector<std::string> fields;  // upper-case field names, the key's segments in order
  bool unique = false;
};

// Which records a cursor sees and in which order: ascending by the key's
// fields and then by record number, or by record number alone when the key
// is empty. The filter is a SQL condition over the quoted field names with
// parameters numbered ?1..?n, as the filter compiler produces it.
struct View {
  std::vector<int> key;  // positions in Fields()
  std::string filter_sql;
  std::vector<SqlValue> filter_bindings;
};

enum class OpenMode {
  kShared,
  // Holds the table's write lock from open to Commit(): nobody else writes
  // meanwhile, readers go on seeing the last committed state.
  kExclusive,
};

enum class LockOutcome { kLocked, kHeldByOther };

class TableConnection {
 public:
  virtual ~TableConnection() = default;

  // The fields and indexes of the table as stored.
  virtual const std::vector<FieldInfo>& Fields() const = 0;
  virtual std::vector<IndexDefinition> Indexes() = 0;

  // Cursor moves; empty when there is no such record.
  virtual std::optional<Record> First(const View& view) = 0;
  virtual std::optional<Record> Last(const View& view) = 0;
  virtual std::optional<Record> Next(const View& view, const Record& from) = 0;
  virtual std::optional<Record> Prior(const View& view, const Record& from) = 0;
  // The first record whose leading key segments equal the values (exact) or
  // are not below them (nearest).
  virtual std::optional<Record> Seek(const View& view, const std::vector<SqlValue>& key, bool nearest) = 0;
  virtual std::optional<Record> Read(RecNo recno) = 0;
  virtual int64_t Count(const View& view) = 0;
  virtual std::vector<RecNo> RecNos(const View& view) = 0;

  // Writes. Append and Update take values in Fields() order; Update writes
  // only the given columns and, with release_lock, drops this process's
  // lock of the record in the same transaction.
  virtual RecNo Append(const std::vector<SqlValue>& values) = 0;
  virtual void Update(RecNo recno, const std::vector<std::pair<int, SqlValue>>& changes, bool release_lock) = 0;
  // Refused with kRecordLocked while another process holds the record.
  virtual void Delete(RecNo recno) = 0;

  // Record locks belong to the process; a lock of a process that has ended
  // counts as free.
  virtual LockOutcome Lock(RecNo recno) = 0;
  virtual void Unlock(RecNo recno) = 0;

  // Exclusive connections only: drop every index and create the given ones;
  // carry every record (number included) into the new field layout, value
  // by field name, and create the indexes. Nothing is visible to others
  // before Commit(); a connection closed without it leaves the table as it
  // was.
  virtual void RebuildIndexes(const std::vector<IndexDefinition>& indexes) = 0;
  virtual void Restructure(const std::vector<FieldInfo>& fields, const std::vector<IndexDefinition>& indexes) = 0;
  virtual void Commit() = 0;

  // Writes the records the view sees (filter honoured, order by record
  // number) with their numbers into a new standalone table file at the path,
  // replacing an existing file there.
  virtual void CopyTo(const std::string& path, const View& view) = 0;
};

struct StoreOptions {
  // How long one write waits for another connection's write to end before
  // it raises kBusy.
  int busy_timeout_ms = 1000;
};

class TableStore {
 public:
  virtual ~TableStore() = default;

  // Tables are named by their base name ("DK6JOBS"); display is the name
  // used in messages ("/srv/dk6/DB/DK6JOBS.ADT").
  virtual std::unique_ptr<TableConnection> Open(const std::string& base, const std::string& display, OpenMode mode) = 0;
  // Creates the table with the fields and no index. A table that exists
  // already is left alone; a file that is not ours raises kNotOurFile.
  virtual void Create(const std::string& base, const std::string& display, const std::vector<FieldInfo>& fields) = 0;
  // Makes the table's files writable again; true when one was read-only.
  virtual bool ClearReadOnly(const std::string& base) = 0;
  // The paths of the table's files (for messages and file housekeeping).
  virtual std::string TablePath(const std::string& base) const = 0;
};

// The embedded store: one file per table in the folder.
std::unique_ptr<TableStore> OpenSqliteStore(const std::string& folder, const StoreOptions& options = {});

}  // namespace dk6::db
