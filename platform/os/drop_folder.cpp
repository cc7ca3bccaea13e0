#include "platform/os/drop_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/os/posix_support.h"

namespace dk6::os {

bool IsFileReady(const std::string& path, FileTime now) {
  // lstat first, so that devices and pipes are never opened at all.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // O_NOFOLLOW and the second look at the open file close the gap in which
  // the name could be swapped for a link or a pipe.
  UniqueFd fd{open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return now - detail::ToFileTime(st.st_mtim) >= kDropSettleTime;
}

void ActedFileMemory::Remember(const std::string& path) {
  if (const auto stat = StatPath(path)) seen_[path] = Seen{stat->size, stat->modified};
}

bool ActedFileMemory::IsRemembered(const std::string& path) const {
  const auto it = seen_.find(path);
  if (it == seen_.end()) return false;
  const auto stat = StatPath(path);
  return stat && stat->size == it->second.size && stat->modified == it->second.modified;
}

void ActedFileMemory::Forget(const std::string& path) { seen_.erase(path); }

}  // namespace dk6::os
