#include "foundation/audio/debug_log.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "foundation/audio/audio_file_io.h"
#include "foundation/util/date_time.h"
#include "foundation/util/paths.h"
#include "platform/os/home_folder.h"
#include "platform/os/path_resolver.h"

namespace dk6 {

std::string DebugLogPath() { return PathJoin(os::HomeFolder(), "Debug.log"); }

void WriteDebugLog(std::string_view text) {
  const std::string path = os::ResolveNoCase(DebugLogPath());
  // No O_CREAT: the log exists only when someone has switched it on.
  os::UniqueFd fd{::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW)};
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw std::system_error(errno, std::generic_category(), "WriteDebugLog " + path);
  }
  std::string line;
  if (text.find("-----") == std::string_view::npos) line = DateTimeText(Now()) + " | ";
  line += text;
  line += "\r\n";
  // One write per line keeps lines of several threads whole.
  if (!WriteAll(fd.get(), line)) throw std::system_error(errno, std::generic_category(), "WriteDebugLog " + path);
}

}  // namespace dk6
