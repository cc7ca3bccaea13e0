// The server's log files: one dated line per call, each file capped.
#include <mutex>

#include "foundation/util/text.h"
#include "platform/os/safe_name.h"
#include "server/datamodule/data_module.h"
#include "server/datamodule/log_file.h"

namespace dk6 {

namespace {
constexpr int64_t kLogCap = 10'000'000;
constexpr int64_t kImportWaitingCap = 400'000;
}  // namespace

void TDataModule1::AppendLog(std::string_view relative_path, int64_t cap, std::string_view text) {
  AppendLogLine(HomeDir + "/" + std::string(relative_path), cap, NowText(), text);
}

void TDataModule1::WriteLog(std::string_view text) {
  std::lock_guard lock(LogLock);
  AppendLog("Logs/Dictalon.log", kLogCap, text);
}

void TDataModule1::WriteJobsLog(std::string_view text) {
  std::lock_guard lock(LogLock);
  AppendLog("Logs/jobs.log", kLogCap, text);
}

void TDataModule1::WriteAuthorsLog(std::string_view text) {
  std::lock_guard lock(LogLock);
  AppendLog("Logs/authors.log", kLogCap, text);
}

void TDataModule1::WriteSlaveLog(std::string_view text) {
  std::lock_guard lock(LogLock);
  AppendLog("Logs/slave.log", kLogCap, text);
}

void TDataModule1::WriteExportLog(std::string_view text) { AppendLog("Logs/Export.log", kLogCap, text); }

void TDataModule1::WriteImportLog(std::string_view text) { AppendLog("Logs/Import.log", kLogCap, text); }

void TDataModule1::WriteImportWaitingLog(std::string_view text) {
  AppendLog("Logs/ImportWaiting.log", kImportWaitingCap, text);
}

void TDataModule1::WriteRequestsLog(std::string_view text, std::string_view user_id) {
  WriteUserLog(text, user_id);
  AppendLog("Logs/Requests.log", kLogCap, text);
}

void TDataModule1::WriteUserLog(std::string_view text, std::string_view user_id) {
  std::string id = TrimText(user_id);
  if (id.empty()) return;
  // The ID comes from workstation files: it must not name another folder.
  AppendLog("Authors/0_" + os::SafeNamePart(id) + ".log", kLogCap, text);
}

void TDataModule1::WritePatientsLog(std::string_view text) { AppendLog("Logs/Patients.log", kLogCap, text); }

void TDataModule1::LogException(std::string_view message) {
  AppendLog("Logs/Exception.log", kLogCap, message);
}

}  // namespace dk6
