// The data module's start: tables, configuration, command table, disk
// space and the seed of the job numbers.
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/global/commands_xml.h"
#include "foundation/global/file_numbers.h"
#include "foundation/util/files.h"
#include "platform/os/host.h"
#include "platform/os/path_resolver.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {

constexpr int64_t kRequiredDiskMB = 1000;

// The module whose exception log takes what no thread caught.
std::atomic<TDataModule1*> gExceptionLogger{nullptr};

void LogUncaughtException() {
  TDataModule1* module = gExceptionLogger.load();
  if (module) {
    try {
      if (auto current = std::current_exception()) std::rethrow_exception(current);
      module->LogException("Unhandled termination");
    } catch (const std::exception& e) {
      module->LogException(e.what());
    } catch (...) {
      module->LogException("Unknown exception");
    }
  }
  std::abort();
}

template <class Table>
bool OpenStep(TDataModule1& dm, const char* log_line, std::unique_ptr<Table>& table, const char* index,
              const char* failure, const std::function<void()>& before = {}) {
  try {
    dm.WriteLog(log_line);
    if (before) before();
    table = std::make_unique<Table>();
    table->OpenTable(dm.ServerType, dm.DBDir);
    if (*index) table->SetIndexName(index);
    return true;
  } catch (const std::exception& e) {
    dm.AddError(std::string(failure) + e.what());
    return false;
  }
}

}  // namespace

bool TDataModule1::OpenTables() {
  auto defaults = [this] { PublishSystem(std::make_shared<TSystem>()); };
  return OpenStep(*this, "Opening SystemTable", SystemTable, "", "Init SystemTable:", defaults) &&
         OpenStep(*this, "Opening Channels Table", ChannelsTable, "", "Init ChannelsTable:") &&
         OpenStep(*this, "Opening JobsTableNF", JobsTableNF, "", "Init JobsTableNF:") &&
         OpenStep(*this, "Opening JobsTable5", JobsTable5, "DKJobs5", "Init JobsTable5:") &&
         OpenStep(*this, "Opening JobsTable", JobsTable, "", "Init JobsTable:") &&
         OpenStep(*this, "Opening JobsTable2", JobsTable2, "DKJobs2", "Init JobsTable2:") &&
         OpenStep(*this, "Opening AuthorsTable", AuthorsTable, "", "Init Authors Table:") &&
         OpenStep(*this, "Opening AuthorsTable2", AuthorsTable2, "", "Init Authors Table2:") &&
         OpenStep(*this, "Opening UsersTable", UsersTable, "", "Init Users Table:") &&
         OpenStep(*this, "Opening Patients Table", PatientsTable, "", "Init Patients Table:") &&
         OpenStep(*this, "Opening PatientsNF Table", PatientsNFTable, "", "Init PatientsNF Table:");
}

bool TDataModule1::LoadStartConfiguration() {
  try {
    if (!UpdateSystemInfo()) return false;

    std::string path = os::ResolveNoCase(DBDir + "/FuncXref.xml");
    FuncXrefAge = FileAgeStamp(path);
    std::string text = ReadTextFileJoined(path);
    {
      std::lock_guard lock(StatusLock);
      FuncXrefText = text;
    }
    std::string status;
    if (!CheckCommandsXML(text, status)) {
      AddError("Verify FuncXref Failed:" + status);
      return false;
    }
    WriteLog("VerifyFuncXref:" + status);

    SetStartTime();

    WriteLog("Disk Space - Required:" + std::to_string(kRequiredDiskMB) + " MB");
    auto bytes = options_.free_disk_bytes ? options_.free_disk_bytes(HomeDir) : os::FreeDiskBytes(HomeDir);
    int64_t free_mb = bytes ? static_cast<int64_t>(*bytes / 1024 / 1024) : 0;
    WriteLog("Disk Space - Available: " + std::to_string(free_mb) + " MB");
    if (free_mb < kRequiredDiskMB) {
      AddError("Out of Disk Space - Available: " + std::to_string(free_mb) + " MB + Required:" +
               std::to_string(kRequiredDiskMB) + " MB");
      LowDiskSpace = true;
    }
    return true;
  } catch (const std::exception& e) {
    AddError(std::string("DataModuleCreate3:") + e.what());
    return false;
  }
}

// The highest job number any source knows of. The archive counts too:
// archived files can run ahead of the jobs table once rows are purged, and
// numbers handed out must not collide with them.
void TDataModule1::SeedNextJobNumber(int32_t& last) {
  // Each source is logged; one that ran ahead of the value so far is an error.
  auto take = [&](int32_t found, std::string_view log_line, std::string_view error) {
    WriteLog(std::string(log_line) + std::to_string(found));
    if (last < found) {
      AddError(error);
      last = found;
    }
  };
  last = GetLastJob();
  WriteLog("DataStart: Last Job - System Table:" + std::to_string(last));
  take(LastDBJob(), "DataStart: Last Job - Job Table:", "ERROR: DataStart: Last Job System Table < Last Job DB");
  take(HighestFileNumber(CurrentDir + "/J*.wav"), "DataStart: Last Job - CurrentPath:",
       "ERROR: DataStart: Last Job  < Last Job - CurrentPath");
  take(HighestFileNumber(HomeDir + "/Jobs/J*.wav"), "DataStart: Last Job - Jobs Dir:",
       "ERROR: DataStart: Last Job  <  Last Job - Jobs Dir");
  take(HighestFileNumber(HomeDir + "/Archive/J*.wav"), "DataStart: Last Job - Archive Dir:",
       "ERROR: DataStart: Last Job  <  Last Job - Archive Dir");
}

bool TDataModule1::DataStart() {
  WriteLog("DataStart: Enter");
  if (!OpenTables()) return false;
  if (!LoadStartConfiguration()) return false;

  int32_t last = 0;
  SeedNextJobNumber(last);
  int32_t next;
  {
    std::unique_lock lock(StatusLock);
    int32_t base = std::max(NextJobNumber, last);
    if (base > std::numeric_limits<int32_t>::max() - 100) {
      lock.unlock();
      AddError("DataStart:Integer overflow");
      return false;
    }
    next = NextJobNumber = base + 100;
  }
  WriteLog("DataStart: Increased Job Number to" + std::to_string(next));

  try {
    DeleteRequests();
  } catch (const std::exception& e) {
    RequestsError(std::string("DataStart - DeleteRequest: ") + e.what(), "");
  }

  gExceptionLogger = this;
  std::set_terminate(LogUncaughtException);
  return true;
}

void TDataModule1::ReleaseExceptionLogger() {
  TDataModule1* self = this;
  gExceptionLogger.compare_exchange_strong(self, nullptr);
}

}  // namespace dk6
