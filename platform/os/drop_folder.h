// Readiness of files that other programs drop into our folders.
//
// There are no share modes here, so a file counts as finished when it can be
// opened and has not changed for a while; our own writers always write a
// temporary file and rename it, so they never show a half-written file.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "platform/os/file_ops.h"

namespace dk6::os {

// How long a dropped file must stay unchanged before it is taken.
inline constexpr std::chrono::seconds kDropSettleTime{2};

// True when the path is a regular file (not a symbolic link), can be opened
// for reading, and its modification time lies at least kDropSettleTime
// before now.
bool IsFileReady(const std::string& path, FileTime now);

// Files that were acted on but could not be deleted or moved afterwards.
// Each is remembered with its size and modification time and is not acted on
// again while it stays the same; a changed file counts as new.
class ActedFileMemory {
 public:
  void Remember(const std::string& path);
  bool IsRemembered(const std::string& path) const;
  void Forget(const std::string& path);

 private:
  struct Seen {
    uint64_t size;
    FileTime modified;
  };
  std::map<std::string, Seen> seen_;
};

}  // namespace dk6::os
