// Querying, starting and stopping the dictation server from another program
// (the console), with the service manager's result codes.
#pragma once

#include <memory>
#include <string>

namespace dk6::service {

enum class ServiceState { Other = 0, Running = 1, StopPending = 2, Stopped = 3, StartPending = 4 };

// Windows-compatible result codes the console shows.
inline constexpr int kOk = 0, kAccessDenied = 5, kServiceAlreadyRunning = 1056, kServiceNotActive = 1062,
                     kServiceDoesNotExist = 1060, kServiceRequestTimeout = 1053, kRemoteUnavailable = 1722;

class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  virtual int Query(ServiceState& state) = 0;  // 0 or an error code
  virtual int Start() = 0;                     // asks for a start, returns at once
  virtual int Stop() = 0;                      // asks for a stop, returns at once
};

// pid-file back end: the daemon's pid file (pid + start time + state, written
// by ServiceRuntime) decides the state; a pid file whose process is gone, or
// whose pid now belongs to another process (start time differs), counts as
// stopped. Start spawns `program` with {"--home", home} detached (new session,
// stdio on /dev/null, working folder home); a missing program is
// kServiceDoesNotExist, a running service kServiceAlreadyRunning. Stop sends
// SIGTERM; kServiceNotActive when stopped.
std::unique_ptr<ServiceControl> MakePidFileServiceControl(const std::string& home, const std::string& program);

// systemd back end for unit "dk6server.service" through `systemctl` (show -p
// LoadState,ActiveState; start/stop --no-block): active->Running,
// activating->StartPending, deactivating->StopPending, inactive/failed->Stopped,
// LoadState not-found -> kServiceDoesNotExist.
std::unique_ptr<ServiceControl> MakeSystemdServiceControl();

// systemd when it is running (/run/systemd/system exists) and the unit is
// installed; else the pid-file back end with home + "/Bin/dk6service".
std::unique_ptr<ServiceControl> MakeServiceControl(const std::string& home);

// The pid file of a home folder: home + "/Run/DK6Server.pid".
std::string PidFilePath(const std::string& home);

}  // namespace dk6::service
