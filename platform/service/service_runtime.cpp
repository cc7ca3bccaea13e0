#include "platform/service/service_runtime.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

#include "platform/db/process_identity.h"
#include "platform/os/unique_fd.h"
#include "platform/service/pid_file.h"
#include "platform/service/signal_listener.h"
#include "platform/service/systemd_notify.h"

namespace dk6::service {
namespace {

const char* RequestName(ControlRequest request) {
  switch (request) {
    case ControlRequest::Stop:
      return "Stop";
    case ControlRequest::Pause:
      return "Pause";
    case ControlRequest::Continue:
      return "Continue";
    case ControlRequest::Shutdown:
      return "Shutdown";
  }
  return "?";
}

bool EndsTheService(ControlRequest request) {
  return request == ControlRequest::Stop || request == ControlRequest::Shutdown;
}

}  // namespace

ServiceRuntime::ServiceRuntime(ServiceOptions options) : options_(std::move(options)) {}

ServiceRuntime::~ServiceRuntime() {
  // The signal thread posts into this object: it goes first.
  signals_.reset();
}

void ServiceRuntime::InstallSignalHandling() {
  if (signals_) return;
  signals_ = std::make_unique<SignalListener>([this](int signal) {
    switch (signal) {
      case SIGTERM:
        Enqueue(ControlRequest::Stop, "SIGTERM");
        break;
      case SIGINT:
        Enqueue(ControlRequest::Stop, "SIGINT");
        break;
      case SIGPWR:
        Enqueue(ControlRequest::Shutdown, "SIGPWR");
        break;
      default:
        break;
    }
  });
}

void ServiceRuntime::Post(ControlRequest request) { Enqueue(request, nullptr); }

void ServiceRuntime::Enqueue(ControlRequest request, const char* origin) {
  {
    const std::lock_guard lock{mutex_};
    if (EndsTheService(request)) {
      if (stop_accepted_) return;
      stop_accepted_ = true;
    }
    queue_.push_back({request, origin});
  }
  wake_.notify_all();
}

ServiceRuntime::Outcome ServiceRuntime::Run(ServiceHandlers& handlers) {
  service_thread_ = std::this_thread::get_id();
  handlers_ = &handlers;
  paused_ = false;
  stopping_told_ = false;
  notify_socket_ = NotifySocketFromEnvironment();
  struct Leave {
    ServiceRuntime& runtime;
    ~Leave() {
      runtime.handlers_ = nullptr;
      runtime.service_thread_ = std::thread::id{};
    }
  } leave{*this};

  {
    // Checked and claimed as one step: two daemons started together on one
    // home must not both find the pid file free.
    const os::UniqueFd claim = LockPidFileFolder(options_.pid_file);
    if (AnotherInstanceRuns()) return Outcome::Refused;
    WriteState(kStartPendingWord);
  }
  bool started = true;
  if (!Guarded("ServiceStart", [&] { handlers.ServiceStart(started); }) || !started) {
    Note(options_.name + " start refused");
    if (!options_.pid_file.empty()) unlink(options_.pid_file.c_str());
    return Outcome::Refused;
  }

  WriteState(kRunningWord);
  Notify("READY=1");
  Note(options_.name + " running");
  Guarded("ServiceExecute", [&] { handlers.ServiceExecute(); });

  if (!stopping_told_) Notify("STOPPING=1");
  if (!options_.pid_file.empty()) unlink(options_.pid_file.c_str());
  Note(options_.name + " ended");
  return Outcome::Ended;
}

bool ServiceRuntime::Terminated() const { return terminated_.load(); }

void ServiceRuntime::ProcessRequests() {
  // Handlers run on the service thread only, one at a time: calls from
  // elsewhere or from inside a handler serve nothing.
  if (service_thread_.load() != std::this_thread::get_id() || handlers_ == nullptr || serving_) return;
  std::deque<Queued> batch;
  {
    const std::lock_guard lock{mutex_};
    batch.swap(queue_);
  }
  serving_ = true;
  for (const Queued& queued : batch) {
    if (terminated_) break;  // nothing is served after the stop
    Serve(queued);
  }
  serving_ = false;
}

bool ServiceRuntime::WaitForRequest(int64_t ms) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  // Saturate: a huge wait must not overflow the deadline into the past.
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now).count();
  const auto deadline = now + std::chrono::milliseconds{std::clamp<int64_t>(ms, 0, room)};
  std::unique_lock lock{mutex_};
  return wake_.wait_until(lock, deadline, [this] { return !queue_.empty(); });
}

void ServiceRuntime::Serve(const Queued& queued) {
  Note(std::string{RequestName(queued.request)} + " request" +
       (queued.origin ? std::string{" ("} + queued.origin + ")" : std::string{}));
  switch (queued.request) {
    case ControlRequest::Stop:
      ServeStop();
      break;
    case ControlRequest::Shutdown:
      ServeShutdown();
      break;
    case ControlRequest::Pause:
      ServePause();
      break;
    case ControlRequest::Continue:
      ServeContinue();
      break;
  }
}

void ServiceRuntime::ServeStop() {
  // Tell systemd at once: the stop sequence may take more than a minute.
  EnterStopping();
  bool stopped = true;
  if (Guarded("ServiceStop", [&] { handlers_->ServiceStop(stopped); }) && stopped) {
    terminated_ = true;
    return;
  }
  Note(options_.name + " stop refused");
  WriteState(paused_ ? kPausedWord : kRunningWord);
  stopping_told_ = false;
  Notify("READY=1");
  const std::lock_guard lock{mutex_};
  stop_accepted_ = false;
}

void ServiceRuntime::ServeShutdown() {
  EnterStopping();
  Guarded("ServiceShutdown", [&] { handlers_->ServiceShutdown(); });
  terminated_ = true;
}

void ServiceRuntime::EnterStopping() {
  WriteState(kStopPendingWord);
  Notify("STOPPING=1");
  stopping_told_ = true;
}

void ServiceRuntime::ServePause() {
  bool paused = true;
  if (!Guarded("ServicePause", [&] { handlers_->ServicePause(paused); }) || !paused) {
    Note(options_.name + " pause refused");
    return;
  }
  paused_ = true;
  WriteState(kPausedWord);
}

void ServiceRuntime::ServeContinue() {
  bool continued = true;
  if (!Guarded("ServiceContinue", [&] { handlers_->ServiceContinue(continued); }) || !continued) {
    Note(options_.name + " continue refused");
    return;
  }
  if (paused_) {
    paused_ = false;
    WriteState(kRunningWord);
  }
}

template <typename Handler>
bool ServiceRuntime::Guarded(const char* what, Handler handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    Note(std::string{what} + " failed: " + error.what());
  } catch (...) {
    Note(std::string{what} + " failed");
  }
  return false;
}

void ServiceRuntime::WriteState(const char* state) {
  if (options_.pid_file.empty()) return;
  try {
    const db::ProcessIdentity self = db::CurrentProcess();
    WritePidFile(options_.pid_file, {self.pid, self.start, state});
  } catch (const std::exception& error) {
    Note(std::string{"cannot write the pid file: "} + error.what());
  }
}

bool ServiceRuntime::AnotherInstanceRuns() {
  if (options_.pid_file.empty()) return false;
  const auto content = ReadPidFile(options_.pid_file);
  if (!content || content->pid == getpid() || !NamesLiveProcess(*content)) return false;
  Note(options_.name + " already runs with pid " + std::to_string(content->pid) + "; start refused");
  return true;
}

void ServiceRuntime::Notify(std::string_view message) {
  if (notify_socket_.empty()) return;
  if (const int error = SendNotify(notify_socket_, message); error != 0) {
    Note("cannot notify " + std::string{message} + ": " + std::generic_category().message(error));
  }
}

void ServiceRuntime::Note(const std::string& text) const {
  if (options_.log) options_.log(text);
}

}  // namespace dk6::service
