// The daemon's pid file: three lines, the pid, its start time (clock ticks
// after boot, so a reused pid is told apart) and the state word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/unique_fd.h"

namespace dk6::service {

inline constexpr const char* kStartPendingWord = "START_PENDING";
inline constexpr const char* kRunningWord = "RUNNING";
inline constexpr const char* kStopPendingWord = "STOP_PENDING";
inline constexpr const char* kPausedWord = "PAUSED";

struct PidFileContent {
  int64_t pid = 0;
  int64_t start = 0;
  std::string state;

  bool operator==(const PidFileContent&) const = default;
};

// The file's text (LF line ends, so shell tools can read the pid too).
std::string FormatPidFile(const PidFileContent& content);

// Any line end is accepted; empty when the text is not a pid file.
std::optional<PidFileContent> ParsePidFile(const std::string& text);

// Empty when the file is missing, unreadable or not a pid file; read_error
// (when given) gets the errno of a failure other than a missing file, else 0.
std::optional<PidFileContent> ReadPidFile(const std::string& path, int* read_error = nullptr);

// Writes atomically (temporary file + rename), creating the folder when
// missing. Throws std::system_error (or std::filesystem::filesystem_error).
void WritePidFile(const std::string& path, const PidFileContent& content);

// Waits for an exclusive lock on the pid file's folder (created when
// missing), held until the descriptor closes, so that a starting daemon
// checks and claims the pid file as one step. Invalid when the folder cannot
// be opened or locked.
os::UniqueFd LockPidFileFolder(const std::string& path);

// True while the pid file's process runs (same pid and start time).
bool NamesLiveProcess(const PidFileContent& content);

}  // namespace dk6::service
