#include <string>
#include <vector>

#include "platform/service/service_control.h"
#include "platform/service/spawn.h"
#include "platform/service/systemd_state.h"

namespace dk6::service {
namespace {

constexpr const char* kUnit = "dk6server.service";

class SystemdServiceControl final : public ServiceControl {
 public:
  int Query(ServiceState& state) override {
    state = ServiceState::Other;
    const CommandResult result = Systemctl({"show", "-p", "LoadState,ActiveState", kUnit});
    if (result.error != 0) return kServiceDoesNotExist;  // no systemctl: no unit either
    if (result.exit_code != 0) return SystemctlFailureCode(result.output);
    return ParseSystemdShow(result.output, state);
  }

  int Start() override {
    ServiceState state;
    if (const int code = Query(state); code != kOk) return code;
    if (state != ServiceState::Stopped) return kServiceAlreadyRunning;
    return Ask({"start", "--no-block", kUnit});
  }

  int Stop() override {
    ServiceState state;
    if (const int code = Query(state); code != kOk) return code;
    if (state == ServiceState::Stopped) return kServiceNotActive;
    return Ask({"stop", "--no-block", kUnit});
  }

 private:
  // --no-ask-password: the console has no terminal to answer a prompt on, and
  // a refusal must come back as a code instead of a hang.
  static CommandResult Systemctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"systemctl", "--no-pager", "--no-ask-password"});
    return RunCommand(args);
  }

  static int Ask(std::vector<std::string> args) {
    const CommandResult result = Systemctl(std::move(args));
    if (result.error != 0) return kServiceDoesNotExist;
    return result.exit_code == 0 ? kOk : SystemctlFailureCode(result.output);
  }
};

}  // namespace

std::unique_ptr<ServiceControl> MakeSystemdServiceControl() { return std::make_unique<SystemdServiceControl>(); }

}  // namespace dk6::service
