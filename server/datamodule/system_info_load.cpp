// The configuration in force: loaded into a new model and published whole,
// so a channel never sees a half-read file and a bad file keeps the old one.
// The console asks for a reload by raising the system row's RefCount.
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/config/system_model.h"
#include "foundation/global/commands_xml.h"
#include "foundation/util/files.h"
#include "platform/os/path_resolver.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {

const char* TrueFalse(bool flag) { return flag ? "TRUE" : "FALSE"; }

}  // namespace

bool TDataModule1::UpdateSystemInfo() {
  WriteLog("Loading Dictalon.XML");
  const std::string config_file = os::ResolveNoCase(DBDir + "/DK6.XML");
  std::string text;
  std::string status;
  std::unique_ptr<TSystem> loaded;
  try {
    loaded = LoadSystemFile(config_file, text, status);
  } catch (const std::exception& e) {
    status = e.what();
  }
  if (!loaded) {
    // The old model stays in force, and with it the flags derived from it.
    AddError("Unable to load Dictalon.XML:" + status);
    return false;
  }

  // A server cannot be both: it runs as a master, in memory only.
  const bool master_and_slave = loaded->MASTER_DICTALON && loaded->SLAVE_DICTALON;
  if (master_and_slave) loaded->SLAVE_DICTALON = false;
  std::shared_ptr<const TSystem> system = std::move(loaded);

  try {
    // Published before ConfigText changes: a channel that notices the new
    // text must find the new model.
    PublishSystem(system);
    std::lock_guard lock(StatusLock);
    ConfigText = std::move(text);
    MaxFatalErrors = system->MAX_FATAL_ERRORS;
  } catch (const std::exception&) {
    AddError("Exception:Unable to load Dictalon.XML");
    return false;
  }

  WriteLog(std::string("UpdateSystemInfo - DeleteJobRecords: ") + TrueFalse(system->DELETE_JOB_RECORDS));
  WriteLog("UpdateSystemInfo - JobTableDeleteDays: " + std::to_string(system->JOB_DELETE_DAYS));
  WriteLog("UpdateSystemInfo - MaxFatalErrors: " + std::to_string(system->MAX_FATAL_ERRORS));

  if (master_and_slave) AddError("This Dictalon is setup for Both Master & Slave!");
  if (system->SLAVE_DICTALON) {
    WriteLog("This is Slave Dictalon - Master Path:" + system->MASTER_PATH);
  } else {
    WriteLog("This is not a Slave Dictalon");
  }

  const bool mpi = system->AnyPartitionUsesMPI();
  const bool dcfs = system->AnyPartitionCreatesDCF();
  CreateMPI = mpi;
  CreateDCFs = dcfs;
  WriteLog(std::string("CreateMPI: ") + TrueFalse(mpi));
  WriteLog(std::string("CreateDCFs: ") + TrueFalse(dcfs) + " ");

  // Slaves read the shared copy; CopyFileLogged records its own failures.
  try {
    CopyFileLogged(config_file, os::ResolveNoCase(HomeDir + "/Public/Shared/Dkln.XML"), true, "UpdateSystemInfo");
  } catch (const std::exception&) {
    // The configuration is in force; a stale shared copy is no reason to fail.
  }

  // The console that saved the configuration waits for this file to go.
  try {
    EraseOneFile(HomeDir + "/SysLockFile");
  } catch (const std::exception&) {
    // The console gives up waiting on its own.
  }
  return true;
}

void TDataModule1::CheckForSystemUpdates() {
  try {
    if (!SystemTable) throw std::logic_error("SystemTable is not open");
    SystemTable->First();
    if (SystemTable->IsEmpty()) return;
    const int32_t ref_count = SystemTable->FieldByName("RefCount").AsInteger();
    if (ref_count == LastRefCount) return;
    LastRefCount = ref_count;
    UpdateSystemInfo();

    // The key map is reloaded only together with the configuration.
    const std::string xref_file = os::ResolveNoCase(DBDir + "/FuncXref.xml");
    const int64_t age = FileAgeStamp(xref_file);
    if (age == FuncXrefAge) return;
    WriteLog("ReLoading:" + xref_file);
    FuncXrefAge = age;
    std::string xref_text = ReadTextFileJoined(xref_file);
    std::string check_status;
    if (CheckCommandsXML(xref_text, check_status)) {
      std::lock_guard lock(StatusLock);
      FuncXrefText = std::move(xref_text);
    } else {
      AddError("Unable to Load FuncXref:" + check_status);
    }
  } catch (const std::exception& e) {
    AddError(std::string("CheckForSystemUpdates:") + e.what());
  }
}

}  // namespace dk6
