// The job counters, the SIP registration texts and the daily reset: shared
// state under StatusLock that the next heartbeat writes out.
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {

// A total at the largest value stays there and nothing else changes. The
// daily count never exceeds its total, so it cannot overflow first.
bool CountOne(int32_t& total, int32_t& today) {
  if (total == std::numeric_limits<int32_t>::max()) return false;
  ++total;
  ++today;
  return true;
}

}  // namespace

void TDataModule1::CountDictJob() {
  std::lock_guard lock(StatusLock);
  if (CountOne(DictJobs, DToday)) ForceStatusUpdateLocked();
}

void TDataModule1::CountImportJob() {
  std::lock_guard lock(StatusLock);
  if (CountOne(ImportJobs, IToday)) ForceStatusUpdateLocked();
}

void TDataModule1::CountExportJob() {
  std::lock_guard lock(StatusLock);
  if (CountOne(ExportJobs, EToday)) ForceStatusUpdateLocked();
}

void TDataModule1::CountTranJob() {
  std::lock_guard lock(StatusLock);
  if (CountOne(TranJobs, TToday)) ForceStatusUpdateLocked();
}

void TDataModule1::ForceStatusUpdate() {
  std::lock_guard lock(StatusLock);
  ForceStatusUpdateLocked();
}

void TDataModule1::SetSIPStatus(int account, std::string_view text) {
  if (account < 0 || account >= kSIPAccounts) return;
  std::lock_guard lock(StatusLock);
  SIPStatus[static_cast<size_t>(account)] = text;
  ForceStatusUpdateLocked();
}

// FatalStop is left alone: a stop requested stays requested for the run.
void TDataModule1::ResetDailyCounts() {
  std::lock_guard lock(StatusLock);
  DToday = TToday = IToday = EToday = 0;
  ForceStatusUpdateLocked();
  FatalErrorCount = 0;
}

}  // namespace dk6
