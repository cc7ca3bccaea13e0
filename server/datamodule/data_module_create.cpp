// Creation and destruction of the data module: the folder tree, the shared
// state, and the configuration snapshot.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "foundation/tables/table_base.h"
#include "foundation/util/date_time.h"
#include "foundation/util/paths.h"
#include "foundation/util/system_info.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_resolver.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {

// Folders below the home folder, created in this order after the home
// folder, DB and Current; the backup folder comes last.
constexpr const char* kHomeSubfolders[] = {
    "Jobs",          "Prompts",          "Logs",
    "Archive",       "Changes",          "Authors",
    "Public",        "Public/Requests",  "Public/Returns",
    "Public/AuthorImport", "Public/AuthorImport/Done", "Public/WorktypeImport",
    "Public/WorktypeImport/Done", "Public/Shared", "InComplete",
};

}  // namespace

TDataModule1::TDataModule1(Options options)
    : options_(std::move(options)), clock_(options_.clock ? options_.clock : &system_clock_) {
  DataModuleCreate();
}

TDataModule1::~TDataModule1() { DataModuleDestroy(); }

void TDataModule1::DataModuleCreate() {
  ServerType = 1;
  MaxFatalErrors = 5;
  {
    std::lock_guard lock(StatusLock);
    ChannelActive.fill(0);
    LastPortChange.fill(-1);
    for (auto& session : PCSessions) session.clear();
    for (auto& status : SIPStatus) status.clear();
    NextJobNumber = 1000;
    DictJobs = TranJobs = ImportJobs = ExportJobs = 0;
    DToday = TToday = IToday = EToday = 0;
    LastWrittenActiveCount = -1;
    LastWrittenPCCount = 0;
    FatalErrorCount = 0;
  }
  {
    std::lock_guard lock(ErrorTextLock);
    ErrorCount = 0;
    WarningCount = 0;
    LastErrorText = "No Errors";
    LastErrorTime = "00:00:00";
    LastWarningText = "No Warnings";
    LastWarningTime = "00:00:00";
  }
  LastWrittenErrorCount = LastWrittenWarningCount = LastWrittenNextJobNumber = -1;
  gAutoStructureFix = false;
  LastRefCount = -1;

  try {
    HomeDir = StripBackslash(options_.home);
    if (HomeDir.empty()) throw std::invalid_argument("No home folder");
    DBDir = HomeDir + "/DB";
    BackupDir = HomeDir + "/Backup";
    ComputerName = GetComputerNameStr();
    CurrentDir = HomeDir + "/Current";

    CheckDirectory(HomeDir);
    CheckDirectory(DBDir);
    CheckDirectory(CurrentDir);
    for (const char* sub : kHomeSubfolders) CheckDirectory(HomeDir + "/" + sub);
    CheckDirectory(BackupDir);

    if (chdir(HomeDir.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "chdir " + HomeDir);

    WriteLog("Creating DataModule");
    WriteLog(options_.program_file + " Version:" + GetFileVersionText(options_.program_file));
    WriteLog("Application Path:" + HomeDir);
    WriteLog("Database Path:" + DBDir);
    WriteLog("Backup Path:" + BackupDir);
    WriteLog("ComputerName:" + ComputerName);
    if (os::StatPath(os::ResolveNoCase(HomeDir + "/UseLocalDB"))) {
      WriteLog("Ads Server type: LOCAL");
      ServerType = 0;
    } else {
      WriteLog("Ads Server type: REMOTE");
      ServerType = 1;
    }
    Converter = std::make_unique<TConvertWave>();
    InitChannelStatus();
    Started = true;
  } catch (const std::exception& e) {
    AddError(std::string("Init Directories:") + e.what());
  }
}

void TDataModule1::InitChannelStatus() {
  std::lock_guard lock(StatusLock);
  for (auto& entry : ChannelStatusTable) {
    entry.AuthorID.clear();
    entry.SubjectID.clear();
    entry.SiteID.clear();
    entry.Caller.clear();
    entry.Callee.clear();
    entry.DestAddr.clear();
    entry.ViaAddr.clear();
    entry.FromIP.clear();
    entry.JobID = entry.Status = entry.ChangeCount = entry.Answered = entry.Port = 0;
    entry.Text = "Disabled";
  }
}

void TDataModule1::DataModuleDestroy() {
  if (HomeDir.empty() && !Started) return;
  try {
    ReleaseExceptionLogger();
    WriteLog("DataModuleDestroy - START");
    if (FatalStop) AddError("Max Fatal Errors Exceeded: Reboot Server!!!");
    auto close = [](auto& table) {
      if (!table) return;
      table->CloseTable();
      table.reset();
    };
    close(JobsTableNF);
    close(JobsTable);
    close(JobsTable5);
    close(ChannelsTable);
    close(AuthorsTable);
    close(AuthorsTable2);
    close(UsersTable);
    close(SystemTable);
    close(JobsTable2);
    close(PatientsTable);
    close(PatientsNFTable);
    PublishSystem(nullptr);
    Converter.reset();
    WriteLog("DataModuleDestroy - DONE");
  } catch (const std::exception& e) {
    AddError(std::string("DataModuleDestroy:") + e.what());
  }
  HomeDir.clear();
  Started = false;
}

std::shared_ptr<const TSystem> TDataModule1::System() const {
  std::lock_guard lock(system_mutex_);
  return system_;
}

void TDataModule1::PublishSystem(std::shared_ptr<const TSystem> system) {
  std::shared_ptr<const TSystem> old;
  {
    std::lock_guard lock(system_mutex_);
    old = std::exchange(system_, std::move(system));
  }
  // The old model (0.7 MB) is freed outside the lock, or later by its last reader.
}

std::string TDataModule1::NowText() { return DateTimeText(ToDateTime(clock_->WallNow())); }

}  // namespace dk6
