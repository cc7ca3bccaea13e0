#include "foundation/global/home_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "foundation/util/paths.h"
#include "foundation/util/system_info.h"
#include "platform/os/name_match.h"
#include "platform/os/path_resolver.h"

namespace dk6 {
namespace {

// Only a last component named Bin is dropped: a "Bin" inside another name
// ("/opt/Binaries/dk6/Bin") or further up the path stays where it is.
std::string HomeOfProgramFolder(const std::string& program_folder) {
  std::string path = NativePath(RemoveTrailingBackslash(program_folder));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || !os::SameNameNoCase(std::string_view(path).substr(slash + 1), "Bin")) return path;
  path.erase(slash);
  return path.empty() ? "/" : path;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void GetSystemFolders(std::string& program_folder, std::string& db_folder, std::string& backup_folder,
                      std::string& machine_name) {
  program_folder = HomeOfProgramFolder(program_folder);
  db_folder = PathJoin(program_folder, "DB");
  backup_folder = PathJoin(program_folder, "Backup");
  try {
    std::string server = GetUNCServer(program_folder);
    std::erase_if(server, IsPathSeparator);
    machine_name = server;
  } catch (...) {
    machine_name = "UnKnownMachine";
  }
}

bool EnsureDirectory(const std::string& folder) {
  try {
    if (folder.empty()) return false;
    const std::string path = os::ResolveNoCase(folder);
    if (IsFolder(path)) return true;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsFolder(path);
  } catch (...) {
    return false;
  }
}

}  // namespace dk6
