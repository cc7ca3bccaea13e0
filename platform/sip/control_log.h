// The control's own log file ("gtsrv.log.filename", level "gtsrv.log.level"):
// timestamped lines from every thread of the control, and libre's own
// diagnostics, which would otherwise go to stderr.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace dk6::sip {

// Levels of a line; a line is written when its level is at most the log's.
inline constexpr int kLogError = 1;
inline constexpr int kLogWarning = 2;
inline constexpr int kLogInfo = 3;
inline constexpr int kLogDebug = 4;

class ControlLog {
 public:
  ControlLog();
  ControlLog(const ControlLog&) = delete;
  ControlLog& operator=(const ControlLog&) = delete;
  ~ControlLog();

  // Level 0 or an empty file name turns the log off.
  void Configure(const std::string& file_name, int level);
  bool Enabled(int level) const;
  void Write(int level, std::string_view text);

 private:
  void OpenLocked();

  mutable std::mutex mutex_;
  std::string file_name_;
  int level_ = 0;
  os::UniqueFd fd_;
  int lines_since_trim_ = 0;
};

}  // namespace dk6::sip
