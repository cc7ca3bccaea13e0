// The embedded store: every table is one SQLite file "<BASE>.sqlite" in the
// folder, so a missing file is a missing table and damage stays in one
// table. Files without our application id are never written to.
#include <sys/stat.h>

#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/db/database_error.h"
#include "platform/db/sqlite_schema.h"
#include "platform/db/sqlite_table.h"
#include "platform/os/file_ops.h"

namespace dk6::db {
namespace {

using sqlite::Database;

constexpr const char* kCompanionSuffixes[] = {"", "-wal", "-shm"};

class SqliteStore : public TableStore {
 public:
  SqliteStore(std::string folder, StoreOptions options) : folder_(std::move(folder)), options_(options) {}

  std::string TablePath(const std::string& base) const override {
    return PathJoin(NativePath(folder_), base + ".sqlite");
  }

  std::unique_ptr<TableConnection> Open(const std::string& base, const std::string& display, OpenMode mode) override {
    const std::string path = TablePath(base);
    auto stat = os::StatPath(path);
    if (!stat) throw EADSDatabaseError(kTableMissing, display, "Table not found: " + display);
    for (const char* suffix : kCompanionSuffixes) {
      auto companion = os::StatPath(path + suffix);
      if (companion && companion->read_only) {
        throw EADSDatabaseError(kReadOnly, display, "Table file is read-only: " + path + suffix);
      }
    }
    auto db = std::make_unique<Database>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, display);
    db->SetBusyTimeout(options_.busy_timeout_ms);
    const std::string table = CheckOurs(*db, base, stat->size);
    db->Exec("PRAGMA synchronous = FULL");
    // Copies made as standalone files use a rollback journal; tables in use
    // are shared, which needs WAL.
    if (UpperText(QueryText(*db, "PRAGMA journal_mode")) != "WAL") db->Exec("PRAGMA journal_mode = WAL");
    if (db->QueryInt("SELECT count(*) FROM sqlite_master WHERE name = '_LOCKS'") == 0) {
      db->Exec(sqlite::CreateLocksSql(""));
    }
    return std::make_unique<sqlite::SqliteTable>(std::move(db), table, mode);
  }

  void Create(const std::string& base, const std::string& display, const std::vector<FieldInfo>& fields) override {
    const std::string path = TablePath(base);
    auto stat = os::StatPath(path);
    Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, display);
    db.SetBusyTimeout(options_.busy_timeout_ms);
    if (stat) {
      try {
        CheckOurs(db, base, stat->size);
        return;  // made by someone else meanwhile
      } catch (const EADSDatabaseError& e) {
        if (e.code() != kTableMissing) throw;
      }
    }
    if (UpperText(QueryText(db, "PRAGMA journal_mode")) != "WAL") db.Exec("PRAGMA journal_mode = WAL");
    sqlite::WriteTransaction transaction(db);
    if (sqlite::DataTable(db, base)) return;  // another process was quicker
    db.Exec("PRAGMA application_id = " + std::to_string(sqlite::kApplicationId));
    db.Exec("PRAGMA user_version = " + std::to_string(sqlite::kLayoutVersion));
    db.Exec(sqlite::CreateTableSql("", base, fields));
    db.Exec(sqlite::CreateLocksSql(""));
    transaction.Commit();
  }

  bool ClearReadOnly(const std::string& base) override {
    bool cleared = false;
    for (const char* suffix : kCompanionSuffixes) {
      const std::string path = TablePath(base) + suffix;
      auto stat = os::StatPath(path);
      if (stat && stat->read_only && os::SetReadOnly(path, false)) cleared = true;
    }
    return cleared;
  }

 private:
  static std::string QueryText(Database& db, const std::string& sql) {
    sqlite::Query query = db.Prepare(sql);
    return query.Step() ? query.Text(0) : std::string();
  }

  // The name of the table in the file. An empty file counts as a missing
  // table (it can be made ours); any other file without our mark is
  // someone else's.
  static std::string CheckOurs(Database& db, const std::string& base, uint64_t size) {
    const int64_t id = db.QueryInt("PRAGMA application_id");
    if (id != sqlite::kApplicationId) {
      if (size == 0) throw EADSDatabaseError(kTableMissing, db.display(), "Table not found: " + db.display());
      throw EADSDatabaseError(kNotOurFile, db.display(), "File is not a table of this system: " + db.display());
    }
    auto table = sqlite::DataTable(db, base);
    if (!table) throw EADSDatabaseError(kTableMissing, db.display(), "Table not found: " + db.display());
    return *table;
  }

  std::string folder_;
  StoreOptions options_;
};

}  // namespace

std::unique_ptr<TableStore> OpenSqliteStore(const std::string& folder, const StoreOptions& options) {
  return std::make_unique<SqliteStore>(folder, options);
}

}  // namespace dk6::db
