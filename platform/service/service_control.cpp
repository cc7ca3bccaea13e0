#include "platform/service/service_control.h"

#include <sys/stat.h>

namespace dk6::service {

std::string PidFilePath(const std::string& home) { return home + "/Run/DK6Server.pid"; }

std::unique_ptr<ServiceControl> MakeServiceControl(const std::string& home) {
  struct stat st {};
  if (stat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode)) {
    auto systemd = MakeSystemdServiceControl();
    ServiceState state;
    // Any answer but "no such unit" means the unit is there to be used.
    if (systemd->Query(state) != kServiceDoesNotExist) return systemd;
  }
  return MakePidFileServiceControl(home, home + "/Bin/dk6service");
}

}  // namespace dk6::service
