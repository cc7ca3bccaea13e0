#include "platform/db/process_identity.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace dk6::db {

std::optional<int64_t> ProcessStartTime(int64_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The command name may hold blanks and ")"; the fields follow the last ")".
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X" || state == "x") return std::nullopt;
  std::string skipped;
  for (int field = 4; field < 22; ++field) fields >> skipped;  // ppid .. delayacct: fields 4..21
  int64_t start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

ProcessIdentity CurrentProcess() {
  static thread_local ProcessIdentity cached;
  const int64_t pid = getpid();
  if (cached.pid != pid) cached = {pid, ProcessStartTime(pid).value_or(0)};
  return cached;
}

bool IsRunning(const ProcessIdentity& process) {
  auto start = ProcessStartTime(process.pid);
  return start && *start == process.start;
}

}  // namespace dk6::db
