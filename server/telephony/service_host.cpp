#include "server/telephony/service_host.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/util/files.h"
#include "foundation/util/text.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_resolver.h"
#include "server/datamodule/log_file.h"

namespace dk6 {

namespace {

constexpr int64_t kMainLogCap = 10'000'000;
constexpr int kIPTries = 60;
// Waits after the first second of the stop: 36 for the channels, 31 for the
// housekeeping and SIP threads.
constexpr int kChannelWaitLimit = 35;
constexpr int kThreadWaitLimit = 30;

// A thread that was never started never runs, so it never reports an end.
bool Live(const WorkerThread* thread) { return thread != nullptr && thread->Started(); }

}  // namespace

TDK6Server::TDK6Server(TDataModule1& dm, service::ServiceRuntime& runtime, ServerThreadFactory factory,
                       os::Clock& clock, std::function<std::string()> local_ip)
    : HomeDir(dm.HomeDir),
      dm_(dm),
      runtime_(runtime),
      factory_(std::move(factory)),
      clock_(clock),
      local_ip_(std::move(local_ip)) {}

TDK6Server::~TDK6Server() {
  ServiceDestroy();
  for (auto& thread : threads_) thread->Terminate();
  threads_.clear();
}

void TDK6Server::WriteServiceLog(std::string_view text) {
  // AppendLogLine holds the file's own lock: the service thread and the
  // ending threads write here at the same time.
  AppendLogLine(HomeDir + "/Logs/Main.log", kMainLogCap, dm_.NowText(), text);
}

WorkerThread& TDK6Server::Adopt(std::unique_ptr<WorkerThread> thread) {
  thread->SetEndNotification([this](WorkerThread& ended) { ThreadTerminated(ended); });
  threads_.push_back(std::move(thread));
  return *threads_.back();
}

void TDK6Server::ServiceStart(bool& started) {
  try {
    HomeDir = dm_.HomeDir;
    WriteServiceLog("ServiceStart");
    NeverStopped = false;
    {
      std::lock_guard lock(SlotsLock);
      ChannelThreads.fill(nullptr);
    }
    if (!dm_.Started) {
      dm_.AddError("DataModule Not Started Properly, Aborting ServiceStart");
      started = false;
      return;
    }
    auto stop_file = os::StatPath(os::ResolveNoCase(HomeDir + "/bin/DictalonStop"));
    if (stop_file && !stop_file->folder) {
      dm_.AddError("Found DICTALON_STOP_FILE!, Aborting ServiceStart");
      started = false;
      return;
    }
    if (factory_.make_sip) {
      if (auto sip = factory_.make_sip(HomeDir)) {
        WorkerThread& thread = Adopt(std::move(sip));
        std::lock_guard lock(SlotsLock);
        SIPThread = &thread;
      }
    }
    started = true;
    RunningChannels = 0;
    NeverStopped = true;
    WriteServiceLog("Never Stopped set to TRUE");
  } catch (const std::exception& e) {
    // A start that broke off is refused: nothing may run half set up.
    dm_.AddError(std::string("Service Start:") + e.what());
    started = false;
    NeverStopped = false;
  }
}

void TDK6Server::ServiceExecute() {
  RunningChannels = 0;
  WriteServiceLog("Dictalon Service: DataStart");
  if (!dm_.DataStart()) {
    WriteServiceLog("Dictalon Service: ERROR - DataStart");
    data_start_failed_ = true;
    return;
  }
  try {
    WriteServiceLog("Dictalon Service: ResetJobStatus");
    dm_.ResetJobStatus();
    WaitForValidIP();
    CreateChannelThreads();
    dm_.SetChannelCount(ChannelCount);
    StartProcessThread();
    WorkerThread* sip;
    {
      std::lock_guard lock(SlotsLock);
      sip = SIPThread;
    }
    if (sip) sip->Start();
    WriteServiceLog("Dictalon Service: Running");
  } catch (const std::exception& e) {
    // Threads already running are stopped below rather than left behind.
    start_up_failed_ = true;
    dm_.AddError(std::string("Service Execute:") + e.what());
  }

  while (!start_up_failed_ && !runtime_.Terminated()) {
    try {
      runtime_.WaitForRequest(1000);
      runtime_.ProcessRequests();
    } catch (...) {
    }
  }

  try {
    if (NeverStopped) {
      WriteServiceLog("The Service never received a STOP event!");
      RunStopSequenceOnce();
    } else {
      WriteServiceLog("The Service received a STOP event");
    }
  } catch (...) {
  }
  WriteServiceLog("Terminated");
}

void TDK6Server::WaitForValidIP() {
  WriteServiceLog("Dictalon Service: Verify Valid IP Address");
  std::string address;
  try {
    for (int i = 0; i < kIPTries; ++i) {
      address = TrimText(local_ip_());
      if (address != "127.0.0.1") {
        WriteServiceLog("IPAddress OK [" + address + "]");
        break;
      }
      WriteServiceLog("Waiting for Acceptable IPAddress: " + address);
      clock_.SleepMs(1000);
    }
  } catch (...) {
  }
  if (address == "127.0.0.1") dm_.AddError("BAD IPAddress [" + address + "]");
}

void TDK6Server::CreateChannelThreads() {
  WriteServiceLog("Dictalon Service: Creating VOIP Threads");
  ChannelCount = kChannels;
  dm_.MaxChannel = kChannels - 1;
  for (int32_t n = 0; n < kChannels; ++n) {
    // A raw recording left over by channel n's last run.
    EraseOneFile(HomeDir + "/Current/C" + std::to_string(n) + ".VOX");
    if (!factory_.make_channel) continue;
    auto made = factory_.make_channel(n, dm_.ComputerName, HomeDir);
    if (!made) continue;
    WorkerThread& thread = Adopt(std::move(made));
    const auto slot = static_cast<size_t>(n);
    {
      std::lock_guard lock(SlotsLock);
      ChannelThreads[slot] = &thread;
    }
    // Counted before it runs: its end notification counts it down.
    RunningChannels += 1;
    try {
      thread.Start();
    } catch (...) {
      RunningChannels -= 1;
      std::lock_guard lock(SlotsLock);
      ChannelThreads[slot] = nullptr;
      throw;
    }
    clock_.SleepMs(100);
    WriteServiceLog("Created Thread for Channel: " + std::to_string(n));
  }
}

void TDK6Server::StartProcessThread() {
  if (!factory_.make_process) return;
  auto made = factory_.make_process(ChannelCount);
  if (!made) return;
  WorkerThread& thread = Adopt(std::move(made));
  {
    std::lock_guard lock(SlotsLock);
    ProcessThread = &thread;
  }
  thread.Start();
}

void TDK6Server::ServiceStop(bool& stopped) {
  WriteServiceLog("ServiceStop event");
  RunStopSequenceOnce();
  stopped = true;
}

void TDK6Server::ServiceShutdown() {
  WriteServiceLog("ServiceShutdown event");
  RunStopSequenceOnce();
}

void TDK6Server::ServicePause(bool& paused) { paused = false; }

void TDK6Server::ServiceContinue(bool& continued) { continued = true; }

void TDK6Server::ServiceDestroy() { WriteServiceLog("ServiceDestroy event"); }

void TDK6Server::RunStopSequenceOnce() {
  if (!NeverStopped) return;
  NeverStopped = false;
  try {
    StopThreads();
  } catch (...) {
  }
}

void TDK6Server::StopThreads() {
  try {
    WriteServiceLog("Service Stopping Channels");
    // The threads are told outside the lock: their end notifications take
    // it, and a reset may have to wait for its channel. The objects stay
    // owned here, so the copied references stay valid.
    decltype(ChannelThreads) channels;
    {
      std::lock_guard lock(SlotsLock);
      channels = ChannelThreads;
    }
    for (WorkerThread* channel : channels) {
      if (!channel) continue;
      channel->RequestReset();
      channel->Terminate();
    }
    clock_.SleepMs(1000);
    WaitForChannels();

    // Only now: no channel may hand a task to the SIP thread once it is gone.
    WriteServiceLog("Service Stopping Threads");
    WorkerThread* process;
    WorkerThread* sip;
    {
      std::lock_guard lock(SlotsLock);
      process = ProcessThread;
      sip = SIPThread;
    }
    // The objects stay owned here after their slots empty, so the
    // references taken above stay valid.
    if (process) {
      process->Terminate();
      WriteServiceLog("Terminated Process Thread");
    }
    clock_.SleepMs(1);
    if (sip) {
      sip->Terminate();
      WriteServiceLog("Terminated SIP Thread");
    }
    WaitForProcessAndSIP();
    clock_.SleepMs(1000);
    WriteServiceLog("Service Stopped");
  } catch (const std::exception& e) {
    WriteServiceLog(std::string("ERROR: ServiceStop:") + e.what());
  }
}

void TDK6Server::WaitForChannels() {
  for (int k = 0;;) {
    WriteServiceLog("Waiting to stop:" + std::to_string(k));
    clock_.SleepMs(1000);
    ++k;
    if (k > kChannelWaitLimit) {
      WriteServiceLog("ServiceStop: TIMEOUT WAITING FOR THREADS");
      return;
    }
    if (RunningChannels <= 0) return;
  }
}

void TDK6Server::WaitForProcessAndSIP() {
  for (int j = 0;;) {
    WriteServiceLog("Waiting for Process Thread and SIP Thread  to stop:" + std::to_string(j));
    clock_.SleepMs(1000);
    if (ProcessAndSIPEnded()) return;
    ++j;
    if (j > kThreadWaitLimit) {
      WriteServiceLog("TIMEOUT WAITING FOR Process Thread and SIP Thread to Stop");
      return;
    }
  }
}

bool TDK6Server::ProcessAndSIPEnded() const {
  std::lock_guard lock(SlotsLock);
  return !Live(ProcessThread) && !Live(SIPThread);
}

void TDK6Server::ThreadTerminated(WorkerThread& thread) {
  bool channel_ended = false;
  try {
    std::string text;
    {
      std::lock_guard lock(SlotsLock);
      auto found = std::find(ChannelThreads.begin(), ChannelThreads.end(), &thread);
      if (found != ChannelThreads.end()) {
        text = "Thread for Channel " + std::to_string(found - ChannelThreads.begin()) + " Stopped";
        *found = nullptr;
        channel_ended = true;
      } else if (ProcessThread == &thread) {
        ProcessThread = nullptr;
        text = "Process Thread Stopped";
      } else if (SIPThread == &thread) {
        SIPThread = nullptr;
        text = "SIP Thread Stopped";
      } else {
        text = "UNKNOWN Thread Stopped";
      }
    }
    WriteServiceLog(text);
  } catch (...) {
  }
  // Counted down only after its line is written, so the stop's wait for the
  // channels never ends ahead of a channel's last line.
  if (channel_ended) RunningChannels -= 1;
}

bool TDK6Server::ThreadsStillRunning() const {
  std::lock_guard lock(SlotsLock);
  for (const WorkerThread* channel : ChannelThreads) {
    if (Live(channel)) return true;
  }
  return Live(ProcessThread) || Live(SIPThread);
}

}  // namespace dk6
