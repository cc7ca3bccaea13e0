// Errors and warnings: counted, remembered for the status row, and written
// to their own files and the main log. Fatal errors stop the service at the
// configured daily maximum.
#include <sys/stat.h>

#include <mutex>
#include <string>

#include "server/datamodule/data_module.h"
#include "server/datamodule/log_file.h"

namespace dk6 {

namespace {
constexpr int64_t kLogCap = 10'000'000;
constexpr int32_t kErrorLimit = 10'000;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One level only: a missing parent is a failure, never a chain of new folders.
bool CheckFolder(TDataModule1& dm, const std::string& folder, bool report) {
  if (IsFolder(folder)) return true;
  if (::mkdir(folder.c_str(), 0775) == 0) {
    dm.WriteLog("Created directory - " + folder);
    return true;
  }
  if (report) dm.AddError("Could Not Create Directory -" + folder);
  return false;
}

}  // namespace

bool TDataModule1::CheckDirectory(const std::string& folder) {
  try {
    return CheckFolder(*this, folder, true);
  } catch (const std::exception& e) {
    AddError(std::string("CheckDirectory:") + e.what());
    return false;
  }
}

bool TDataModule1::CheckDirectoryErrMessage(const std::string& folder, bool report) {
  try {
    return CheckFolder(*this, folder, report);
  } catch (const std::exception& e) {
    AddError(std::string("CheckDirectoryErrMessage:") + e.what());
    return false;
  }
}

bool TDataModule1::LogErrorWarning(std::string_view text, bool is_warning) {
  std::lock_guard lock(ErrorTextLock);
  bool ok = true;
  std::string now = NowText();
  if (is_warning) {
    ++WarningCount;
    LastWarningText = text;
    LastWarningTime = now;
  } else if (ErrorCount < kErrorLimit) {
    ++ErrorCount;
    LastErrorText = text;
    LastErrorTime = now;
  } else if (ErrorCount == kErrorLimit) {
    ErrorCount = kErrorLimit + 1;
    LastErrorText = "ERROR LIMIT EXCEEDED! - ERROR LOGGING DISABLE";
    LastErrorTime = now;
  } else {
    return false;
  }
  const char* file = is_warning ? "/Logs/Warning.log" : "/Logs/Dictalon.Err";
  if (!AppendLogLine(HomeDir + file, kLogCap, now, text)) ok = false;
  WriteLog(text);
  return ok;
}

bool TDataModule1::AddError(std::string_view text) { return LogErrorWarning(text, false); }
bool TDataModule1::AddWarning(std::string_view text) { return LogErrorWarning(text, true); }

void TDataModule1::ImportError(std::string_view text) {
  AddError(text);
  WriteImportLog(text);
}
void TDataModule1::ImportWarning(std::string_view text) {
  AddWarning(text);
  WriteImportLog(text);
}
void TDataModule1::JobsError(std::string_view text) {
  AddError(text);
  WriteJobsLog(text);
}
void TDataModule1::JobsWarning(std::string_view text) {
  AddWarning(text);
  WriteJobsLog(text);
}
void TDataModule1::AuthorsError(std::string_view text) {
  AddError(text);
  WriteAuthorsLog(text);
}
void TDataModule1::AuthorsWarning(std::string_view text) {
  AddWarning(text);
  WriteAuthorsLog(text);
}
void TDataModule1::SlaveError(std::string_view text) {
  AddError(text);
  WriteSlaveLog(text);
}
void TDataModule1::RequestsError(std::string_view text, std::string_view user_id) {
  AddError(text);
  WriteRequestsLog(text, user_id);
}
void TDataModule1::RequestsWarning(std::string_view text, std::string_view user_id) {
  AddWarning(text);
  WriteRequestsLog(text, user_id);
}
void TDataModule1::ExportError(std::string_view text) {
  AddError(text);
  WriteExportLog(text);
}
void TDataModule1::PatientsError(std::string_view text) {
  AddError(text);
  WritePatientsLog(text);
}
void TDataModule1::PatientsWarning(std::string_view text) {
  AddWarning(text);
  WritePatientsLog(text);
}
void TDataModule1::InvalidOrderWarning(std::string_view text) {
  AddWarning(text);
  AppendLog("Logs/InvalidOrder.log", kLogCap, text);
}

bool TDataModule1::FatalError(std::string_view text) {
  bool result = LogErrorWarning("Fatal Error: " + std::string(text), false);
  int32_t count, max;
  {
    std::lock_guard lock(StatusLock);
    count = ++FatalErrorCount;
    max = MaxFatalErrors;
  }
  if (count < max || FatalStop.exchange(true)) return result;
  try {
    StopService();
  } catch (const std::exception&) {
    return false;
  }
  return result;
}

void TDataModule1::StopService() {
  // Only queues the request: the stop sequence runs on the service thread.
  if (options_.stop_service) options_.stop_service();
}

}  // namespace dk6

