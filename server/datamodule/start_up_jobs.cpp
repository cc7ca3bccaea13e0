// Jobs-table and request-folder work done once at start, and the purge
// days the housekeeping thread asks for.
#include <mutex>
#include <string>

#include "foundation/global/job_memo.h"
#include "foundation/util/date_time.h"
#include "foundation/util/files.h"
#include "platform/os/path_resolver.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {
constexpr int kResetLoopLimit = 10'000;
constexpr int kExtraRequestDeletes = 50;
}  // namespace

int32_t TDataModule1::LastDBJob() {
  std::lock_guard lock(JobsLock);
  try {
    JobsTable->SetFiltered(false);
    JobsTable->SetFilter("");
    JobsTable->Last();
    if (JobsTable->IsEmpty()) return 0;
    return JobsTable->FieldByName("job").AsInteger();
  } catch (const std::exception& e) {
    AddError(std::string("LastDBJob:") + e.what());
    return -1;
  }
}

void TDataModule1::ResetJobStatus() {
  std::lock_guard lock(JobsLock);
  Jobs_Table& jobs = *JobsTable2;
  try {
    WriteJobsLog("ResetJobStatus: Start");
    jobs.SetFilter("status = \"I\"");
    jobs.SetFiltered(true);
    jobs.First();
    int count = 0;
    while (!jobs.Eof()) {
      if (++count > kResetLoopLimit) {
        JobsError("ResetJobStatus: Loop Count Exceeded???");
        break;
      }
      std::string job = jobs.FieldByName("job").AsString();
      JobsWarning("ResetJobStatus: Found In Progress Job# " + job + " TranID =[" +
                  jobs.FieldByName("tranid").AsString() + "]");
      jobs.Edit();
      jobs.FieldByName("status").SetAsString("U");
      AppendJobMemo(jobs, "Server: Reset Job In Progress :" + job + " Set Status to: U",
                    ToDateTime(ServerClock().WallNow()));
      jobs.Post();
      jobs.Next();
    }
    jobs.SetFiltered(false);
    WriteJobsLog("ResetJobStatus: End");
  } catch (const std::exception& e) {
    JobsError(std::string("ResetJobStatus:") + e.what());
  }
}

void TDataModule1::DeleteRequests() {
  try {
    std::string folder = HomeDir + "/Public/Requests/";
    std::string mask = folder + "*.request";
    WriteLog("DeleteRequests: Mask = " + mask);
    int deleted = 0;
    for (const std::string& name : os::ListMatching(folder, "*.request")) {
      if (EraseOneFile(folder + name) != 0) continue;
      WriteLog("Deleting on Startup:" + folder + name);
      if (++deleted > kExtraRequestDeletes) {
        RequestsError("DeleteRequests:" + folder + " File Delete Count Exceeded", "");
        return;
      }
    }
    WriteLog("DeleteRequests: Deleted " + std::to_string(deleted) + " Files From:" + mask);
  } catch (const std::exception& e) {
    RequestsError(std::string("DeleteRequests:") + e.what(), "");
  }
}

std::string TDataModule1::GetPurgingDays() {
  std::string text = System()->PURGING_DAYS;
  WriteLog("GetPurgingDays[" + text + "]");
  return text;
}

}  // namespace dk6
