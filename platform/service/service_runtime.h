// platform/service: the daemon runtime and the service control.
//
// The runtime stands in for the Windows service framework: dk6service runs in
// the foreground, SIGTERM/SIGINT become a queued Stop request and SIGPWR a
// Shutdown, all served on the service thread by the service object's
// handlers; the state is published in a pid file and, under systemd, through
// the notify socket. service_control.h queries, starts and stops the daemon
// for the console, through systemd or through that pid file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace dk6::service {

enum class ControlRequest { Stop, Pause, Continue, Shutdown };

// What a service object implements. The runtime calls every handler on the
// service thread (the thread that called Run). The out flags start true, so
// a handler that leaves them alone accepts.
class ServiceHandlers {
 public:
  virtual ~ServiceHandlers() = default;
  virtual void ServiceStart(bool& started) = 0;
  virtual void ServiceExecute() = 0;  // the service thread's body
  virtual void ServiceStop(bool& stopped) = 0;
  virtual void ServicePause(bool& paused) = 0;
  virtual void ServiceContinue(bool& continued) = 0;
  virtual void ServiceShutdown() = 0;
};

struct ServiceOptions {
  std::string name = "DK6Server";
  std::string pid_file;                         // empty: none written
  std::function<void(const std::string&)> log;  // optional: runtime's own notes, called on the service thread
};

class SignalListener;

class ServiceRuntime {
 public:
  explicit ServiceRuntime(ServiceOptions options);
  ~ServiceRuntime();
  ServiceRuntime(const ServiceRuntime&) = delete;
  ServiceRuntime& operator=(const ServiceRuntime&) = delete;

  // Call first in main, before any thread exists: blocks SIGTERM, SIGINT and
  // SIGPWR in this thread (so in every later thread) and starts the one
  // signal thread: SIGTERM/SIGINT post Stop, SIGPWR posts Shutdown. The
  // signals stay blocked in the calling thread after the runtime is gone.
  void InstallSignalHandling();

  // Any thread, any time: queues a request and wakes the service thread.
  // Once a Stop or Shutdown has been accepted, further Stop/Shutdown posts are
  // ignored (a second signal during the stop does nothing); a Stop that the
  // service refuses makes the next one welcome again.
  void Post(ControlRequest request);

  // Runs the service on the calling thread: pid file "START_PENDING";
  // ServiceStart; refused -> pid file removed, returns Outcome::Refused.
  // Else systemd READY=1 (when NOTIFY_SOCKET is set), pid file "RUNNING",
  // ServiceExecute; then STOPPING=1, pid file removed, Outcome::Ended.
  // A pid file naming another live process (a second daemon on the same
  // home) refuses the start without calling any handler or touching the file;
  // the check and the first write hold the lock of LockPidFileFolder.
  // A handler that throws is logged; it counts as a refusal (start, stop,
  // pause, continue) or as the end of the body (execute).
  enum class Outcome { Refused, Ended };
  Outcome Run(ServiceHandlers& handlers);

  // For ServiceExecute's supervision loop:
  bool Terminated() const;          // a Stop/Shutdown has been served
  void ProcessRequests();           // serves the requests queued so far, returns at once
  bool WaitForRequest(int64_t ms);  // waits up to ms for a queued request (true when one is queued)

 private:
  struct Queued {
    ControlRequest request;
    const char* origin;  // the signal's name, or nullptr for a post
  };

  void Enqueue(ControlRequest request, const char* origin);
  void Serve(const Queued& queued);
  void ServeStop();
  void ServeShutdown();
  void EnterStopping();
  void ServePause();
  void ServeContinue();
  template <typename Handler>
  bool Guarded(const char* what, Handler handler);
  void WriteState(const char* state);
  bool AnotherInstanceRuns();
  void Notify(std::string_view message);
  void Note(const std::string& text) const;

  ServiceOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> queue_;  // guarded by mutex_
  bool stop_accepted_ = false;  // guarded by mutex_
  std::atomic<bool> terminated_{false};

  // Service thread only.
  std::atomic<std::thread::id> service_thread_{};
  ServiceHandlers* handlers_ = nullptr;
  bool serving_ = false;
  bool paused_ = false;
  bool stopping_told_ = false;  // STOPPING=1 sent
  std::string notify_socket_;

  std::unique_ptr<SignalListener> signals_;
};

}  // namespace dk6::service
