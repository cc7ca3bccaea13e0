#include <chrono>

#include "foundation/config/system_model.h"
#include "foundation/util/paths.h"
#include "platform/os/file_ops.h"
#include "platform/os/name_match.h"
#include "platform/os/path_resolver.h"

namespace dk6 {

std::string IniPathFor(std::string_view xml_path) {
  std::string path(xml_path);
  std::string name = GetPathFileName(path);
  constexpr std::string_view kXml = ".XML";
  if (name.size() >= kXml.size() && os::SameNameNoCase(std::string_view(name).substr(name.size() - kXml.size()), kXml)) {
    path.resize(path.size() - kXml.size());
  }
  return path + ".INI";
}

int64_t FileAgeStamp(const std::string& path) {
  auto stat = os::StatPath(os::ResolveNoCase(path));
  if (!stat) return -1;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(stat->modified.time_since_epoch()).count();
}

}  // namespace dk6
