#include "platform/os/home_folder.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/os/host.h"
#include "platform/os/name_match.h"

namespace dk6::os {
namespace {

std::mutex home_mutex;
std::optional<std::string> home_override;  // guarded by home_mutex

// "/a/b" -> "/a", "/a" -> "/", "a" -> ".".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::string HomeFolder() {
  {
    const std::lock_guard lock{home_mutex};
    if (home_override) return *home_override;
  }
  const char* environment = std::getenv("DK6_HOME");
  if (environment && *environment) return environment;
  return HomeFolderOfExecutable(ExecutablePath());
}

void SetHomeFolder(const std::string& folder) {
  const std::lock_guard lock{home_mutex};
  home_override = folder;
}

std::string HomeFolderOfExecutable(const std::string& executable_path) {
  const std::string folder = ParentOf(executable_path);
  return SameNameNoCase(LastComponent(folder), "Bin") ? ParentOf(folder) : folder;
}

}  // namespace dk6::os
