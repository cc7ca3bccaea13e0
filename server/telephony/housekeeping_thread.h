// TDKProcess, the server's housekeeping thread: it drives the data module's
// background work in a fixed order, about twice a second, and the day work
// (daily counters, purge program) at each change of weekday.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/clock.h"
#include "server/datamodule/data_module.h"
#include "server/telephony/worker_thread.h"

namespace dk6 {

class TDKProcess : public WorkerThread {
 public:
  // The weekday comes from the clock's wall time, the sleeps go through it.
  TDKProcess(TDataModule1& dm, os::Clock& clock) : dm_(dm), clock_(clock) {}
  ~TDKProcess() override { Join(); }

  // The day work, at the start of every pass.
  void CheckDayChange();

  bool FirstPass = true;
  std::string LastDay;  // English weekday name of the last day change
  int32_t ChannelCount = 0;  // set before Start, never changed afterwards

 protected:
  void Execute() override;

 private:
  void Pass();
  void StartPurgeProgram(const std::string& day);

  TDataModule1& dm_;
  os::Clock& clock_;
};

}  // namespace dk6
