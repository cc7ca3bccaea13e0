// Small helpers shared by the implementation files of this folder; not part
// of its interface.
#pragma once

#include <chrono>
#include <ctime>

#include "platform/os/file_ops.h"
#include "platform/os/unique_fd.h"

namespace dk6::os::detail {

inline FileTime ToFileTime(const timespec& ts) {
  return FileTime{std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds{ts.tv_sec} +
                                                                 std::chrono::nanoseconds{ts.tv_nsec})};
}

}  // namespace dk6::os::detail
