// foundation/tables: the table classes of the system.
//
// TZqaAdsTable is the base of every table class. A table class declares its
// fields (DefineFields) and indexes (AddIndex); opening the table creates it
// when it is missing, rebuilds lost or damaged indexes, clears read-only
// files and, with the verify flag, rebuilds a table of an older layout while
// keeping its records. Appends and record locks retry for about a minute
// before they give up. Each object is one cursor with its own index, filter
// and position; several objects may be open on one table, in one process or
// in several. An object is used by one thread at a time.
//
// Errors are EADSDatabaseError: code 1 for the class's own checks, the
// engine's condition codes (platform/db/database_error.h) otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/tables/table_field.h"
#include "platform/db/database_error.h"
#include "platform/db/filter/filter_compiler.h"
#include "platform/db/table_store.h"

namespace dk6 {

using db::EADSDatabaseError;

// Set by the console on the server machine: every table set up afterwards
// verifies its fields and indexes when it opens and repairs them.
extern std::atomic<bool> gAutoStructureFix;

// Index options of AddIndex.
enum TIndexOption : int {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32,
};

struct TIndexDef {
  std::string name;        // upper-case
  std::string expression;  // fields joined by ";", upper-case
  std::string source;
  int options = 0;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A record's number; 0 is no bookmark.
using TBookmark = db::RecNo;

class TZqaAdsTable {
 public:
  TZqaAdsTable();
  virtual ~TZqaAdsTable();
  TZqaAdsTable(const TZqaAdsTable&) = delete;
  TZqaAdsTable& operator=(const TZqaAdsTable&) = delete;

  // The class's name in messages about an object that was never set up.
  virtual std::string ClassName() const { return "TZqaAdsTable"; }

  // ---- Declaration and setup -------------------------------------------

  // Server type 0 local, 1 remote, 2 Internet, 3 local or remote; table
  // type 0 DBF, 1 ADT (the system's tables). The name gets the extension
  // "ADT" or "DBF" when it has none; the folder is created when missing.
  void Setup(int server_type, int table_type, int index_page_size, const std::string& table_name,
             const std::string& folder);
  // Appends "NAME,<type word>,<length>,<decimals>" to the field definitions.
  void AddField(const std::string& name, char type_letter, int length, int decimals = 0);
  void AddIndex(const std::string& name, const std::string& expression, const std::string& source = "",
                int options = 0);
  // The field definitions joined by ";".
  std::string FieldDefString() const;
  const std::vector<std::string>& FieldDefinitions() const { return field_definitions_; }
  void ClearFieldDefinitions() { field_definitions_.clear(); }
  const std::vector<TIndexDef>& WantedIndexes() const { return wanted_indexes_; }

  // ---- Opening, repair and structure ----------------------------------

  void OpenAndRepair();
  void CreateDB();
  void CreateMemoFile();
  void Reindex();
  void Restructure();
  bool VerifyStructure();
  bool VerifyIndexes();
  void DeleteIndexFiles();
  bool ClearReadOnlyFiles();
  virtual void CloseTable();
  virtual void CloseKeepPosition();
  virtual void ReopenTable();
  bool Active() const { return connection_ != nullptr; }

  // ---- Checks ----------------------------------------------------------

  void CheckOpen(const std::string& routine) const;
  void CheckEditMode(const std::string& routine, const std::string& field = "") const;
  [[noreturn]] void RaiseTableError(const std::string& message) const;

  // ---- Indexes, keys and seeks ----------------------------------------

  int GetIndexOrder(const std::string& name) const;
  // "" chooses "PRIMARY", "NATURAL" record order; moves to the first record.
  void SetIndexName(const std::string& name);
  // The index the cursor follows; empty for record order.
  const std::string& IndexName() const { return index_name_; }
  // The indexes of the open table, in order.
  std::vector<std::string> IndexNames() const;
  // The current record's key in the "PRIMARY" index, as SeekExact takes it.
  std::string GetCurrentKey() const;
  // Seeks on the current index with a key text: the segments of all but the
  // last field padded to their widths (as GetCurrentKey writes them); a
  // shorter text seeks on the leading segments. After a seek that found
  // nothing at the end of the order, the cursor is on the last record.
  virtual bool SeekExact(const std::string& key);
  virtual bool SeekNearest(const std::string& key);
  // The same with one value text per leading segment.
  bool FindKey(const std::vector<std::string>& values);
  virtual bool FindNearest(const std::vector<std::string>& values);

  // ---- Bookmarks -------------------------------------------------------

  void SaveBookmark();
  virtual void GotoSavedBookmark();
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark bookmark);

  // ---- Cursor ----------------------------------------------------------

  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return !current_.has_value(); }
  // Reads the current record again; when it is gone, moves on.
  void Refresh();

  void SetFilter(const std::string& text);
  const std::string& Filter() const { return filter_text_; }
  void SetFiltered(bool filtered);
  bool Filtered() const { return filtered_; }
  // Search with the filter text whether or not Filtered is set; the cursor
  // stays where it is when nothing is found.
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();

  // All records of the table, or those passing the filter when counting
  // respects it (off by default).
  int64_t RecordCount();
  void SetCountRespectsFilter(bool respects) { count_respects_filter_ = respects; }
  // Record numbers in the cursor's order (filter honoured), for grid models.
  std::vector<TBookmark> SnapshotRecnos();
  // Writes the records (filter honoured) into a standalone table file.
  void CopyToFile(const std::string& path);

  // ---- Records ---------------------------------------------------------

  TDataSetState State() const { return state_; }
  void Append();
  void Insert();
  // Puts the current record in edit mode, waiting for another process's
  // lock (RLock); the record is read again once it is locked. On an empty
  // table it starts an insert.
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  virtual void AppendRec();
  virtual void PostRec();
  virtual void DeleteRec();
  void RLock();
  virtual void SetRecModified(bool modified) { modified_ = modified; }
  bool Modified() const { return modified_; }

  // ---- Fields ----------------------------------------------------------

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index);
  // Names without regard to case; FieldByName raises kUnknownField.
  TField& FieldByName(const std::string& name);
  TField* FindField(const std::string& name);

  // ---- Settings and state ----------------------------------------------

  const std::string& TableName() const { return table_name_; }
  const std::string& Folder() const { return folder_; }
  int ServerType() const { return server_type_; }
  int TableType() const { return table_type_; }
  int IndexPageSize() const { return index_page_size_; }
  const std::string& CurrentIndexName() const { return current_index_name_; }
  const std::string& SavedIndexName() const { return saved_index_name_; }
  const std::string& DefaultIndexName() const { return default_index_name_; }
  bool VerifyOnOpen() const { return verify_on_open_; }
  void SetVerifyOnOpen(bool verify) { verify_on_open_ = verify; }

  // Appends and record locks try again every second up to this many waits.
  int RetryLimit() const { return retry_limit_; }
  void SetRetryLimit(int limit) { retry_limit_ = limit; }
  // The wait between tries (tests make it instant).
  void SetSleepFunction(std::function<void(std::chrono::milliseconds)> sleep) { sleep_ = std::move(sleep); }
  // How long one write waits for another program's write (next open).
  void SetBusyTimeout(int milliseconds) { busy_timeout_ms_ = milliseconds; }

  // The engine server type of the last Setup in this process.
  static int EngineServerType();

 protected:
  // Each table class clears the field definitions and adds its fields.
  virtual void DefineFields() {}
  virtual void AfterOpenTable() {}
  virtual void AfterReopen() {}

 private:
  friend class TField;

  std::string Base() const;
  std::string Display() const { return folder_ + table_name_; }
  std::unique_ptr<db::TableStore> Store() const;
  // Opens shared and positions on the first record; with check_indexes a
  // wanted index missing from the table raises kIndexMissing.
  void OpenShared(bool check_indexes);
  void OpenAfterRepair();
  std::unique_ptr<db::TableConnection> OpenExclusive(const std::string& busy_message);
  // Closes, applies `change` on an exclusive connection and commits it; on
  // failure the table is opened shared again and the error passed on.
  void RunExclusive(const std::string& busy_message, const std::function<void(db::TableConnection&)>& change);
  std::vector<db::FieldInfo> DeclaredFields();
  std::vector<db::IndexDefinition> WantedDefinitions() const;
  const db::IndexDefinition* TableIndex(const std::string& name) const;
  std::vector<db::FieldInfo> Segments(const std::vector<int>& key) const;
  std::vector<int> KeyPositions(const db::IndexDefinition& index) const;
  db::View MakeView(bool with_filter) const;
  db::View FindView() const;
  void RebuildView();
  db::CompiledFilter CompileFilterText(const std::string& text) const;

  void CheckBrowseMode();
  void Position(std::optional<db::Record> record);
  bool SeekValues(const std::vector<db::SqlValue>& values, bool nearest);
  std::vector<db::SqlValue> KeyFromTexts(const std::vector<std::string>& values) const;
  void StartEdit();
  void ReleaseLock();
  // Runs op; a busy or locked condition is tried again at once and then
  // after every wait, until the number of waits passes the retry limit.
  void RetryWhileTransient(const std::function<void()>& op, const std::string& give_up_message);
  void Wait();

  db::SqlValue ValueAt(int index) const;
  void SetValueAt(int index, db::SqlValue value, const char* routine);
  // Runs a conversion; its error is raised again naming this table.
  template <class Fn>
  auto Converted(Fn fn) const -> decltype(fn());

  // Declaration
  std::vector<std::string> field_definitions_;
  std::vector<TIndexDef> wanted_indexes_;
  std::string folder_;
  std::string table_name_;
  int server_type_ = 0;
  int table_type_ = 1;
  int index_page_size_ = 512;
  bool verify_on_open_ = false;
  int retry_limit_ = 60;
  int busy_timeout_ms_ = 1000;
  std::function<void(std::chrono::milliseconds)> sleep_;

  // Index names and the saved position
  std::string index_name_;
  std::string current_index_name_;
  std::string saved_index_name_;
  std::string default_index_name_ = "PRIMARY";
  std::optional<TBookmark> saved_bookmark_;

  // The open table
  std::unique_ptr<db::TableConnection> connection_;
  std::vector<db::FieldInfo> fields_;
  std::vector<std::unique_ptr<TField>> field_objects_;
  std::vector<db::IndexDefinition> table_indexes_;
  db::View view_;  // order and, when filtered, the filter

  // Filter
  std::string filter_text_;
  bool filtered_ = false;
  bool count_respects_filter_ = false;

  // Cursor and record buffer
  TDataSetState state_ = TDataSetState::dsInactive;
  std::optional<db::Record> current_;
  bool eof_ = true;
  bool bof_ = true;
  std::vector<db::SqlValue> buffer_;
  std::vector<bool> changed_;
  bool modified_ = false;
  std::optional<db::RecNo> locked_;  // the record this object holds locked
};

template <class Fn>
auto TZqaAdsTable::Converted(Fn fn) const -> decltype(fn()) {
  try {
    return fn();
  } catch (const EADSDatabaseError& e) {
    if (!e.table().empty()) throw;
    throw EADSDatabaseError(e.code(), Display(), std::string(e.what()) + " in table " + Display());
  }
}

}  // namespace dk6
