// server/datamodule: the server's data module, the one object every server
// thread reaches for tables, configuration, logs and shared state.
//
//   data_module.h        TDataModule1: fields, locks, shared state, operations
//   channel_status.h     ChannelStatusRec and the per-channel table sizes
//   log_file.h           one locked, size-capped append per log file
//   data_module_create   folders, shared state, destruction
//   data_start           tables, configuration, command table, job-number seed
//   server_logs          the log writers and the error and warning accounting
//   system_info_load     configuration load and reload, published whole
//   heartbeat, ports_table, job_counters   the status rows of the console
//   start_up_jobs        the jobs-table and request clean-up done at start
//
// Lock order, outer before inner: JobNumberLock; JobsLock; AuthorsLock;
// PatientsLock; ConvertLock; ErrorTextLock; then StatusLock, LogLock and
// AuthorLogLock, which are innermost and never held together. No operation
// takes JobsLock while it holds AuthorsLock, PatientsLock or StatusLock.
//
// The configuration is published whole: readers take System(), a snapshot
// that stays valid while they hold it; a reload swaps in a new model, and a
// failed reload keeps the old one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/audio/convert_wave.h"
#include "foundation/config/system_model.h"
#include "foundation/tables/table_classes.h"
#include "platform/os/clock.h"
#include "server/datamodule/channel_status.h"

namespace dk6 {

class TDataModule1 {
 public:
  struct Options {
    std::string home;          // the home folder (install root)
    std::string program_file;  // full path of the running program, for the version line
    os::Clock* clock = nullptr;  // the system clock when null
    // Asks the service to stop; must only queue the request (a fatal error
    // on a channel thread must never run the stop sequence itself).
    std::function<void()> stop_service;
    // Free bytes of the file system holding a path; the real one when empty.
    std::function<std::optional<uint64_t>(const std::string&)> free_disk_bytes;
  };

  // Runs DataModuleCreate.
  explicit TDataModule1(Options options);
  // Runs DataModuleDestroy.
  ~TDataModule1();
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  // ---- Life cycle.
  void DataModuleCreate();
  bool DataStart();
  void DataModuleDestroy();
  void InitChannelStatus();

  // ---- Logs and error accounting. None raises.
  bool CheckDirectory(const std::string& folder);
  bool CheckDirectoryErrMessage(const std::string& folder, bool report);
  void WriteLog(std::string_view text);
  void WriteJobsLog(std::string_view text);
  void WriteAuthorsLog(std::string_view text);
  void WriteSlaveLog(std::string_view text);
  void WriteExportLog(std::string_view text);
  void WriteImportLog(std::string_view text);
  void WriteImportWaitingLog(std::string_view text);
  void WriteRequestsLog(std::string_view text, std::string_view user_id);
  void WriteUserLog(std::string_view text, std::string_view user_id);
  void WritePatientsLog(std::string_view text);
  bool LogErrorWarning(std::string_view text, bool is_warning);
  bool AddError(std::string_view text);
  bool AddWarning(std::string_view text);
  void ImportError(std::string_view text);
  void ImportWarning(std::string_view text);
  void JobsError(std::string_view text);
  void JobsWarning(std::string_view text);
  void AuthorsError(std::string_view text);
  void AuthorsWarning(std::string_view text);
  void SlaveError(std::string_view text);
  void RequestsError(std::string_view text, std::string_view user_id);
  void RequestsWarning(std::string_view text, std::string_view user_id);
  void ExportError(std::string_view text);
  void PatientsError(std::string_view text);
  void PatientsWarning(std::string_view text);
  void InvalidOrderWarning(std::string_view text);
  bool FatalError(std::string_view text);
  void StopService();
  // The handler of exceptions no step caught.
  void LogException(std::string_view message);

  // ---- Server status and configuration. None raises unless said.
  bool UpdateSystemInfo();
  void CheckForSystemUpdates();
  bool UpdateSystemStatus();
  void SetServerStatus(std::string_view text);
  void SetChannelCount(int32_t count);
  void SetStartTime();
  int32_t GetLastJob();
  void UpdatePortsTable(int channel);
  void CountDictJob();
  void CountImportJob();
  void CountExportJob();
  void CountTranJob();
  void ForceStatusUpdate();
  void SetSIPStatus(int account, std::string_view text);
  void ResetDailyCounts();
  // Raises on a table error; its callers catch.
  void BumpRefCount();
  // Copies a file over the target (through a temporary file and a rename);
  // failures are recorded as errors, success written when asked.
  void CopyFileLogged(const std::string& source, const std::string& target, bool log_success,
                      std::string_view caller);

  // ---- Jobs-table and request work done at start, and the purge days.
  int32_t LastDBJob();
  void ResetJobStatus();
  void DeleteRequests();
  std::string GetPurgingDays();

  // ---- The configuration in force: a whole model, never changed in place.
  std::shared_ptr<const TSystem> System() const;
  void PublishSystem(std::shared_ptr<const TSystem> system);

  os::Clock& ServerClock() { return *clock_; }
  // "MM/DD/YYYY hh:mm:ss" of the clock's now.
  std::string NowText();

  // ---- Fields.
  int32_t ErrorCount = 0;  // ErrorTextLock
  std::string LastErrorText = "No Errors";
  std::string LastErrorTime = "00:00:00";
  int32_t WarningCount = 0;
  std::string LastWarningText = "No Warnings";
  std::string LastWarningTime = "00:00:00";
  int32_t LastWrittenErrorCount = -1;  // heartbeat memory (housekeeping thread)
  int32_t LastWrittenWarningCount = -1;
  int32_t LastWrittenNextJobNumber = -1;
  int32_t LastRefCount = -1;
  int64_t LastHeartbeatTick = 0;
  int64_t FuncXrefAge = 0;
  std::array<int32_t, kChannelSlots> LastPortChange{};

  std::unique_ptr<Jobs_Table> JobsTable5;
  std::unique_ptr<Jobs_Table> JobsTableNF;
  std::unique_ptr<Jobs_Table> JobsTable;
  std::unique_ptr<Channels_Table> ChannelsTable;
  std::unique_ptr<Authors_Table> AuthorsTable;
  std::unique_ptr<Authors_Table> AuthorsTable2;
  std::unique_ptr<Users_Table> UsersTable;
  std::unique_ptr<System_Table> SystemTable;
  std::unique_ptr<Jobs_Table> JobsTable2;
  std::unique_ptr<Patients_Table> PatientsTable;
  std::unique_ptr<Patients_Table> PatientsNFTable;

  std::atomic<bool> CreateDCFs{false};
  std::atomic<bool> CreateMPI{false};
  std::atomic<bool> NetworkOK{true};
  std::atomic<bool> LowDiskSpace{false};
  std::atomic<bool> FatalStop{false};
  uint8_t ServerType = 1;  // 0 local, 1 remote
  std::string HomeDir, DBDir, BackupDir, CurrentDir;
  bool Started = false;
  bool ConversionYield = true;
  std::string ComputerName;
  int32_t MaxFatalErrors = 5;  // StatusLock
  std::unique_ptr<TConvertWave> Converter;

  // ---- Shared state of the server's threads.
  std::mutex StatusLock;
  std::mutex JobsLock;
  std::mutex AuthorsLock;
  std::mutex LogLock;
  std::mutex ErrorTextLock;
  std::mutex JobNumberLock;
  std::mutex AuthorLogLock;
  std::mutex PatientsLock;
  std::mutex ConvertLock;

  // StatusLock guards all of these.
  int32_t NextJobNumber = 1000;
  std::array<ChannelStatusRec, kChannelSlots> ChannelStatusTable;
  std::array<uint8_t, kChannelSlots> ChannelActive{};
  std::array<std::string, kPCSessionSlots> PCSessions;
  int32_t DictJobs = 0, TranJobs = 0, ImportJobs = 0, ExportJobs = 0;
  int32_t DToday = 0, TToday = 0, IToday = 0, EToday = 0;
  int32_t LastWrittenActiveCount = -1;
  int32_t LastWrittenPCCount = 0;
  std::string ConfigText;
  std::string FuncXrefText;
  std::array<std::string, kSIPAccounts> SIPStatus;
  int32_t FatalErrorCount = 0;

  std::atomic<int32_t> CurrentSilence{0};
  // The highest channel index, set by the service host; -1 until then.
  std::atomic<int32_t> MaxChannel{-1};

 private:
  // Appends one dated line to a file of the home folder, trimmed to its cap
  // first; every file has its own lock.
  void AppendLog(std::string_view relative_path, int64_t cap, std::string_view text);
  // Forcing the next heartbeat; the caller holds StatusLock.
  void ForceStatusUpdateLocked() { LastWrittenActiveCount = -1; }
  // Positions SystemTable on its row for editing, inserting one when empty.
  void EditSystemRow();
  bool OpenTables();
  bool LoadStartConfiguration();
  void SeedNextJobNumber(int32_t& last);
  // Stops routing uncaught exceptions to this module's exception log.
  void ReleaseExceptionLogger();

  Options options_;
  os::SystemClock system_clock_;
  os::Clock* clock_;
  mutable std::mutex system_mutex_;
  std::shared_ptr<const TSystem> system_;
};

}  // namespace dk6
