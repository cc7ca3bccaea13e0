// The system row the console shows: the heartbeat that rewrites it when
// something changed or every few seconds, and the single-field updates of
// start-up and shutdown.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>

#include "foundation/tables/table_base.h"
#include "foundation/util/date_time.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {

// The heartbeat rewrites an unchanged row at most this often.
constexpr int64_t kHeartbeatIntervalMs = 4000;
constexpr size_t kStatusLength = 34;
constexpr size_t kLastTextLength = 199;
constexpr size_t kLastTimeLength = 19;

std::string Cut(const std::string& text, size_t length) { return text.substr(0, length); }

// A failed post leaves the record in edit mode; the next move would post the
// same values again and fail for good.
void AbandonEdit(TZqaAdsTable* table) noexcept {
  try {
    if (table) table->Cancel();
  } catch (const std::exception&) {
    // Nothing more to undo.
  }
}

// Counters and job numbers can outgrow their Numeric fields after a long
// run; the row shows the field's largest value rather than failing every
// heartbeat from then on.
void SetCount(TZqaAdsTable& row, const char* field, int64_t value) {
  TField& target = row.FieldByName(field);
  int64_t largest = 1;
  for (int digit = 0; digit < target.Size() && largest < INT64_MAX / 10; ++digit) largest *= 10;
  target.SetAsInteger(std::min(value, largest - 1));
}

TZqaAdsTable& Open(TZqaAdsTable* table) {
  if (!table) throw std::logic_error("SystemTable is not open");
  return *table;
}

}  // namespace

void TDataModule1::EditSystemRow() {
  TZqaAdsTable& table = Open(SystemTable.get());
  table.First();
  if (table.IsEmpty()) {
    table.Append();
  } else {
    table.Edit();
  }
}

bool TDataModule1::UpdateSystemStatus() {
  try {
    const int64_t now = ServerClock().TickMs();
    // A tick that did not move on (wrapped or stood still) writes too.
    bool write = now <= LastHeartbeatTick || now - LastHeartbeatTick > kHeartbeatIntervalMs;

    std::string last_error, last_error_time, last_warning, last_warning_time;
    int32_t errors = 0, warnings = 0;
    {
      std::lock_guard lock(ErrorTextLock);
      last_error = LastErrorText;
      last_error_time = LastErrorTime;
      last_warning = LastWarningText;
      last_warning_time = LastWarningTime;
      errors = ErrorCount;
      warnings = WarningCount;
    }
    if (errors != LastWrittenErrorCount) write = true;
    LastWrittenErrorCount = errors;
    if (warnings != LastWrittenWarningCount) write = true;
    LastWrittenWarningCount = warnings;

    int32_t next_job = 0, active = 0, pc_sessions = 0;
    {
      std::lock_guard lock(StatusLock);
      next_job = NextJobNumber;
      if (next_job != LastWrittenNextJobNumber) write = true;
      LastWrittenNextJobNumber = next_job;
      const int last_channel = std::min<int>(MaxChannel, kChannelSlots - 1);
      for (int channel = 0; channel <= last_channel; ++channel) {
        if (ChannelActive[static_cast<size_t>(channel)] == 1) ++active;
      }
      if (active != LastWrittenActiveCount) write = true;
      LastWrittenActiveCount = active;
      for (const std::string& session : PCSessions) {
        if (!session.empty()) ++pc_sessions;
      }
      if (pc_sessions != LastWrittenPCCount) write = true;
      LastWrittenPCCount = pc_sessions;
    }
    if (!write) return true;

    LastHeartbeatTick = now;
    EditSystemRow();
    TZqaAdsTable& row = *SystemTable;
    row.FieldByName("Status").SetAsString(Cut("Running @ " + NowText(), kStatusLength));
    row.FieldByName("LastErr").SetAsString(Cut(last_error, kLastTextLength));
    row.FieldByName("LastErrTm").SetAsString(Cut(last_error_time, kLastTimeLength));
    SetCount(row, "Errors", errors);
    row.FieldByName("LastWarn").SetAsString(Cut(last_warning, kLastTextLength));
    row.FieldByName("LastWarnTm").SetAsString(Cut(last_warning_time, kLastTimeLength));
    SetCount(row, "Warnings", warnings);

    int32_t dict = 0, tran = 0, import = 0, exported = 0;
    int32_t dict_today = 0, tran_today = 0, import_today = 0, export_today = 0, fatal_today = 0;
    {
      std::lock_guard lock(StatusLock);
      dict = DictJobs;
      tran = TranJobs;
      import = ImportJobs;
      exported = ExportJobs;
      dict_today = DToday;
      tran_today = TToday;
      import_today = IToday;
      export_today = EToday;
      fatal_today = FatalErrorCount;
      for (int account = 0; account < kSIPAccounts; ++account) {
        row.FieldByName("SIP" + std::to_string(account)).SetAsString(SIPStatus[static_cast<size_t>(account)]);
      }
    }
    SetCount(row, "LastJob", next_job);
    SetCount(row, "Active", active);
    SetCount(row, "DictJobs", dict);
    SetCount(row, "TranJobs", tran);
    SetCount(row, "ImportJobs", import);
    SetCount(row, "ExportJobs", exported);
    SetCount(row, "DToday", dict_today);
    SetCount(row, "TToday", tran_today);
    SetCount(row, "IToday", import_today);
    SetCount(row, "EToday", export_today);
    SetCount(row, "ActivePC", pc_sessions);
    SetCount(row, "PavoToday", fatal_today);
    row.Post();
    return true;
  } catch (const std::exception&) {
    AbandonEdit(SystemTable.get());
    return false;
  }
}

void TDataModule1::SetServerStatus(std::string_view text) {
  try {
    EditSystemRow();
    TZqaAdsTable& row = *SystemTable;
    if (FatalStop) row.FieldByName("LastErr").SetAsString("Max Fatal Errors Exceeded: Reboot Server!!!");
    row.FieldByName("Status").SetAsString(std::string(text) + " @ " + NowText());
    row.FieldByName("Active").SetAsInteger(0);
    row.Post();
  } catch (const std::exception&) {
    AbandonEdit(SystemTable.get());
  }
}

void TDataModule1::SetChannelCount(int32_t count) {
  try {
    EditSystemRow();
    SystemTable->FieldByName("Channels").SetAsInteger(count);
    SystemTable->Post();
  } catch (const std::exception& e) {
    AbandonEdit(SystemTable.get());
    AddError(std::string("Channels:") + e.what());
  }
}

void TDataModule1::SetStartTime() {
  try {
    const TDateTime now = ToDateTime(ServerClock().WallNow());
    EditSystemRow();
    SystemTable->FieldByName("Start_Dt").SetAsDateTime(now);
    SystemTable->FieldByName("Start_Tm").SetAsString(TimeText(now));
    SystemTable->Post();
  } catch (const std::exception& e) {
    AbandonEdit(SystemTable.get());
    AddError(std::string("SetStartTime:") + e.what());
  }
}

int32_t TDataModule1::GetLastJob() {
  try {
    TZqaAdsTable& table = Open(SystemTable.get());
    table.First();
    if (table.IsEmpty()) return 0;
    return table.FieldByName("LastJob").AsInteger();
  } catch (const std::exception&) {
    return 0;
  }
}

void TDataModule1::BumpRefCount() {
  TZqaAdsTable& table = Open(SystemTable.get());
  try {
    table.First();
    if (table.IsEmpty()) {
      table.Append();
      table.FieldByName("RefCount").SetAsInteger(2);
    } else {
      // Read under the record lock, so a console's raise is never lost.
      table.Edit();
      table.FieldByName("RefCount").SetAsInteger(table.FieldByName("RefCount").AsInt64() + 1);
    }
    table.Post();
  } catch (...) {
    AbandonEdit(&table);
    throw;
  }
}

}  // namespace dk6
