#include "foundation/util/system_info.h"

#include <sys/stat.h>

#include "foundation/util/date_time.h"
#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/os/host.h"

namespace dk6 {

std::string GetComputerNameStr() {
  std::string name = TrimText(os::ShortHostName().substr(0, 255));
  if (name.empty()) return "CCC";
  ReplaceChar(name, ' ', 'X');
  return name;
}

std::string GetLocalIP() {
  std::string address = os::FirstNonLoopbackIPv4();
  return address.empty() ? "127.0.0.1" : address;
}

std::string GetFileVersionText(std::string_view file) {
  // Executables here carry no version resource; our own program knows its
  // build version, and the file is ours when it is the running executable.
  struct stat asked {}, running {};
  std::string path = NativePath(file);
  if (::stat(path.c_str(), &asked) == 0 && ::stat(os::ExecutablePath().c_str(), &running) == 0 &&
      asked.st_dev == running.st_dev && asked.st_ino == running.st_ino) {
    return DK6_VERSION_TEXT;
  }
  return "0.0.0.0";
}

std::string DayOfWeekName() { return DayName(Now()); }

std::string GetDriveRemoteName(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty() || native.front() != '/' || native.rfind("//", 0) == 0) return {};
  return os::RemoteSourceOf(native);
}

std::string GetUNCServer(std::string_view path) {
  std::string unc(path);
  if (!unc.empty() && unc.front() == '/' && !(unc.size() >= 2 && IsPathSeparator(unc[1]))) {
    unc = GetDriveRemoteName(unc);
  }
  if (unc.empty() || !IsPathSeparator(unc[0])) return {};
  size_t end = 2;
  while (end < unc.size() && !IsPathSeparator(unc[end])) ++end;
  return unc.substr(0, end);
}

}  // namespace dk6
