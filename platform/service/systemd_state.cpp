#include "platform/service/systemd_state.h"

#include <string>

namespace dk6::service {
namespace {

// The value of "key=value" on a line of its own; npos-empty when missing.
bool FindProperty(std::string_view text, std::string_view key, std::string_view& value) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      value = line.substr(key.size() + 1);
      return true;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

int ParseSystemdShow(std::string_view text, ServiceState& state) {
  state = ServiceState::Other;
  std::string_view load;
  if (FindProperty(text, "LoadState", load) && load == "not-found") return kServiceDoesNotExist;
  std::string_view active;
  if (!FindProperty(text, "ActiveState", active)) return kServiceRequestTimeout;
  if (active == "active") {
    state = ServiceState::Running;
  } else if (active == "activating") {
    state = ServiceState::StartPending;
  } else if (active == "deactivating") {
    state = ServiceState::StopPending;
  } else if (active == "inactive" || active == "failed") {
    state = ServiceState::Stopped;
  }
  return kOk;
}

int SystemctlFailureCode(std::string_view output) {
  if (Contains(output, "Access denied") || Contains(output, "authentication required") ||
      Contains(output, "Permission denied")) {
    return kAccessDenied;
  }
  if (Contains(output, "not found") || Contains(output, "not loaded") || Contains(output, "does not exist")) {
    return kServiceDoesNotExist;
  }
  if (Contains(output, "connect to bus") || Contains(output, "not been booted with systemd")) {
    return kRemoteUnavailable;
  }
  return kServiceRequestTimeout;
}

}  // namespace dk6::service
