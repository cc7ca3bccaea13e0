#include "server/telephony/housekeeping_thread.h"

#include <exception>

#include "foundation/util/date_time.h"
#include "foundation/util/programs.h"
#include "foundation/util/text.h"
#include "platform/os/path_resolver.h"

namespace dk6 {

void TDKProcess::Execute() {
  dm_.WriteLog("Process Execute");
  LastDay.clear();
  FirstPass = true;
  dm_.WriteLog("Process: Channels - " + std::to_string(ChannelCount));
  while (!Terminated()) {
    try {
      Pass();
    } catch (const std::exception& e) {
      dm_.AddError(std::string("ServiceExecute:") + e.what());
    }
  }
  try {
    dm_.WriteLog("Process Terminating");
    dm_.SetServerStatus("Halted");
    dm_.WriteLog("Process Terminated");
  } catch (...) {
  }
}

void TDKProcess::Pass() {
  CheckDayChange();
  FirstPass = false;
  if (Terminated()) return;

  // The pace of the loop.
  clock_.SleepMs(500);
  if (Terminated()) return;

  dm_.UpdateSystemStatus();
  if (Terminated()) return;

  dm_.CheckForSystemUpdates();
  for (int32_t channel = 0; channel < ChannelCount; ++channel) dm_.UpdatePortsTable(channel);

  clock_.SleepMs(1);
}

void TDKProcess::CheckDayChange() {
  const std::string day = DayName(ToDateTime(clock_.WallNow()));
  if (day == LastDay) return;
  LastDay = day;
  dm_.WriteLog("CurrentDayOfWeek is " + day);
  dm_.ResetDailyCounts();
  // The service start counts as a day change for the counters only; the
  // purge waits for a real change of day.
  if (FirstPass) return;

  if (UpperText(dm_.GetPurgingDays()) == "EVERYDAY") {
    StartPurgeProgram(day);
  } else if (PosNoCase(day, dm_.GetPurgingDays()) > 0) {
    StartPurgeProgram(day);
  } else {
    dm_.WriteLog("Purge Program: Bypassed on " + day);
  }
}

void TDKProcess::StartPurgeProgram(const std::string& day) {
  uint16_t result = 0;
  ExecuteProgram(os::ResolveNoCase(dm_.HomeDir + "/Bin/DK6Purge"), "/Auto", false, result);
  if (result != 0) {
    dm_.AddError("Started Purge Program with ErrorCode " + std::to_string(result));
  } else {
    dm_.WriteLog("Started Purge Program OK on " + day);
  }
}

}  // namespace dk6
