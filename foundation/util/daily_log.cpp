#include "foundation/util/daily_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "foundation/util/date_time.h"
#include "foundation/util/files.h"
#include "foundation/util/paths.h"
#include "platform/os/home_folder.h"
#include "platform/os/host.h"

namespace dk6 {
namespace {

std::mutex g_log_dir_lock;
std::string g_log_dir;  // empty: the home folder's Logs

}  // namespace

std::string LogDir() {
  std::lock_guard<std::mutex> guard(g_log_dir_lock);
  return g_log_dir.empty() ? PathJoin(os::HomeFolder(), "Logs") : g_log_dir;
}

void SetLogDir(const std::string& folder) {
  std::lock_guard<std::mutex> guard(g_log_dir_lock);
  g_log_dir = folder;
}

bool WriteDailyLog(std::string_view text1, std::string_view text2, std::string_view text3, int log_type) {
  if (log_type != 1 && log_type != 2) log_type = 1;
  std::string third(text3);
  for (char& c : third) {
    if (c == '\r') c = ' ';
  }
  std::string folder = LogDir();
  if (!ForceDir(folder)) return false;

  TDateTime now = Now();
  DateTimeParts p = DecodeDateTime(now);
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d.%d", p.year % 100, p.month, p.day, log_type);

  static const std::string program = GetPathFileName(os::ExecutablePath());
  std::string line = DateText(now) + "^" + TimeText(now) + "^" + program + "^" + std::string(text1) + "^" +
                     std::string(text2) + "^" + third + "\r\n";

  int fd = ::open(PathJoin(folder, name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // One write with O_APPEND: lines of concurrent writers never interleave.
  ssize_t written;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  bool ok = written == static_cast<ssize_t>(line.size());
  ok = ::close(fd) == 0 && ok;
  return ok;
}

}  // namespace dk6
