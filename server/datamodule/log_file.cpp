#include "server/datamodule/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/util/files.h"

namespace dk6 {

namespace {

std::mutex& LockOf(const std::string& path) {
  static std::mutex registry_lock;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard guard(registry_lock);
  auto& slot = locks[path];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool AppendLogLine(const std::string& path, int64_t cap, std::string_view stamp, std::string_view text) {
  try {
    std::string line;
    line.reserve(stamp.size() + text.size() + 3);
    line.append(stamp).append(":").append(text).append("\r\n");
    std::lock_guard guard(LockOf(path));
    TrimLogFile(path, cap);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0664);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, line);
    if (::close(fd) != 0) ok = false;
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace dk6
