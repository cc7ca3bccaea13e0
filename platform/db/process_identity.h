// Who holds a record lock: a process named by its pid and its start time,
// so that a pid the system has given to a new process does not inherit the
// locks of the one that ended.
#pragma once

#include <cstdint>
#include <optional>

namespace dk6::db {

struct ProcessIdentity {
  int64_t pid = 0;
  int64_t start = 0;  // start time in clock ticks after boot (/proc/<pid>/stat)

  bool operator==(const ProcessIdentity&) const = default;
};

// This process (read again after a fork).
ProcessIdentity CurrentProcess();

// The start time of a running process; empty when there is no such process
// or it has ended and waits to be reaped.
std::optional<int64_t> ProcessStartTime(int64_t pid);

// True while the process still runs.
bool IsRunning(const ProcessIdentity& process);

}  // namespace dk6::db
