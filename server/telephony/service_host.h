// server/telephony: the top of the dictation server.
//
//   service_host.h         TDK6Server: start, execute, stop; Main.log
//   worker_thread.h        WorkerThread, the base of every server thread
//   housekeeping_thread.h  TDKProcess, the data module's background passes
//   dk6service_main.cpp    the program entry of dk6service
//
// The service object turns the runtime's requests into the server's life:
// start checks that the data module came up and that no stop file is
// present; execute runs the data module's start-up, waits for a usable
// address, creates the channel threads, starts the housekeeping and SIP
// threads and serves requests until stopped; stop ends the threads in a fixed
// order with bounded waits. Every step is written to Logs/Main.log.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/system_info.h"
#include "platform/os/clock.h"
#include "platform/service/service_runtime.h"
#include "server/datamodule/data_module.h"
#include "server/telephony/worker_thread.h"

namespace dk6 {

// Builds the server's threads, not yet started. An empty function means the
// thread kind does not exist in this build.
struct ServerThreadFactory {
  std::function<std::unique_ptr<WorkerThread>(int32_t channel, const std::string& computer_name,
                                              const std::string& home)>
      make_channel;
  std::function<std::unique_ptr<WorkerThread>(const std::string& home)> make_sip;
  std::function<std::unique_ptr<WorkerThread>(int32_t channel_count)> make_process;
};

class TDK6Server : public service::ServiceHandlers {
 public:
  // The server always runs its full set of channels, indexes 0..99; slot 100
  // of the 101-slot tables is never a channel.
  static constexpr int32_t kChannels = 100;
  static constexpr size_t kSlots = 101;

  TDK6Server(TDataModule1& dm, service::ServiceRuntime& runtime, ServerThreadFactory factory, os::Clock& clock,
             std::function<std::string()> local_ip = GetLocalIP);
  // Logs "ServiceDestroy event" and joins the threads; never call it while
  // ThreadsStillRunning().
  ~TDK6Server() override;
  TDK6Server(const TDK6Server&) = delete;
  TDK6Server& operator=(const TDK6Server&) = delete;

  void ServiceStart(bool& started) override;
  void ServiceExecute() override;
  void ServiceStop(bool& stopped) override;
  void ServicePause(bool& paused) override;
  void ServiceContinue(bool& continued) override;
  void ServiceShutdown() override;
  void ServiceDestroy();

  // The stop sequence; the handlers run it at most once per run.
  void StopThreads();
  // The end notification of every thread made here; runs on the ending thread.
  void ThreadTerminated(WorkerThread& thread);
  // One line of Logs/Main.log; failures are swallowed.
  void WriteServiceLog(std::string_view text);

  // After the stop: a started thread has not reported its end. Such threads
  // may still use the data module, so nothing they use may be destroyed.
  bool ThreadsStillRunning() const;
  bool DataStartFailed() const { return data_start_failed_; }
  // DataStart failed, or start-up broke off with an exception.
  bool StartUpFailed() const { return data_start_failed_ || start_up_failed_; }

  std::atomic<int32_t> RunningChannels{0};
  int32_t ChannelCount = 0;
  // SlotsLock guards the three thread references: the end notifications
  // empty them from the ending threads.
  mutable std::mutex SlotsLock;
  std::array<WorkerThread*, kSlots> ChannelThreads{};
  WorkerThread* ProcessThread = nullptr;
  WorkerThread* SIPThread = nullptr;
  std::string HomeDir;
  bool NeverStopped = false;

 private:
  // Start-up steps of ServiceExecute after DataStart.
  void WaitForValidIP();
  void CreateChannelThreads();
  void StartProcessThread();
  // Takes ownership and has the thread report its end here.
  WorkerThread& Adopt(std::unique_ptr<WorkerThread> thread);
  void RunStopSequenceOnce();
  void WaitForChannels();
  void WaitForProcessAndSIP();
  bool ProcessAndSIPEnded() const;

  TDataModule1& dm_;
  service::ServiceRuntime& runtime_;
  ServerThreadFactory factory_;
  os::Clock& clock_;
  std::function<std::string()> local_ip_;
  bool data_start_failed_ = false;
  bool start_up_failed_ = false;
  // Every thread made here, kept until the host goes: an ended thread's
  // object is joined and freed only then. Last member, so it goes first.
  std::vector<std::unique_ptr<WorkerThread>> threads_;
};

}  // namespace dk6
