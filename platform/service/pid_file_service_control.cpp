#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/os/unique_fd.h"
#include "platform/service/pid_file.h"
#include "platform/service/service_control.h"
#include "platform/service/spawn.h"

namespace dk6::service {
namespace {

int CodeOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENOEXEC:
      return kServiceDoesNotExist;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    default:
      return kServiceRequestTimeout;
  }
}

// Direct system calls: the C library's wrappers are not in every version.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int SignalPidFd(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

class PidFileServiceControl final : public ServiceControl {
 public:
  PidFileServiceControl(std::string home, std::string program)
      : home_(std::move(home)), program_(std::move(program)), pid_file_(PidFilePath(home_)) {}

  int Query(ServiceState& state) override {
    state = ServiceState::Stopped;
    int read_error = 0;
    const auto content = ReadPidFile(pid_file_, &read_error);
    if (read_error == EACCES || read_error == EPERM) {
      state = ServiceState::Other;
      return kAccessDenied;
    }
    // A file left by a crash, or whose pid now names another process, is a
    // stopped service.
    if (!content || !NamesLiveProcess(*content)) return kOk;
    if (content->state == kStartPendingWord) {
      state = ServiceState::StartPending;
    } else if (content->state == kRunningWord) {
      state = ServiceState::Running;
    } else if (content->state == kStopPendingWord) {
      state = ServiceState::StopPending;
    } else {
      state = ServiceState::Other;
    }
    return kOk;
  }

  int Start() override {
    std::error_code ignored;
    const std::string program = std::filesystem::absolute(program_, ignored).string();
    struct stat st {};
    if (stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kServiceDoesNotExist;
    if (access(program.c_str(), X_OK) != 0) return kAccessDenied;

    ServiceState state;
    if (const int code = Query(state); code != kOk) return code;
    if (state != ServiceState::Stopped) return kServiceAlreadyRunning;

    pid_t pid = 0;
    const int error = SpawnDetached(program, {"--home", home_}, home_, pid);
    return error == 0 ? kOk : CodeOfErrno(error);
  }

  int Stop() override {
    int read_error = 0;
    const auto content = ReadPidFile(pid_file_, &read_error);
    if (read_error == EACCES || read_error == EPERM) return kAccessDenied;
    if (!content) return kServiceNotActive;
    // Pin the process with a pidfd before checking who it is, so the signal
    // cannot reach a process that took the pid over after the check.
    const os::UniqueFd pidfd{OpenPidFd(static_cast<pid_t>(content->pid))};
    if (!pidfd.valid() && errno != ENOSYS && errno != EPERM) return kServiceNotActive;
    if (!NamesLiveProcess(*content)) return kServiceNotActive;
    const int rc = pidfd.valid() ? SignalPidFd(pidfd.get(), SIGTERM)
                                 : kill(static_cast<pid_t>(content->pid), SIGTERM);
    if (rc == 0) return kOk;
    return errno == ESRCH ? kServiceNotActive : CodeOfErrno(errno);
  }

 private:
  std::string home_;
  std::string program_;
  std::string pid_file_;
};

}  // namespace

std::unique_ptr<ServiceControl> MakePidFileServiceControl(const std::string& home, const std::string& program) {
  return std::make_unique<PidFileServiceControl>(home, program);
}

}  // namespace dk6::service
