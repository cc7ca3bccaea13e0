#include "foundation/global/file_numbers.h"

#include <algorithm>
#include <string>

#include "foundation/util/number_text.h"
#include "foundation/util/paths.h"
#include "platform/os/path_resolver.h"

namespace dk6 {

int32_t FileNameNumber(std::string_view file_name) {
  try {
    const std::string name = GetPathFileName(file_name);
    if (name.size() <= 5) return 0;
    return SafeStrToInt(std::string_view(name).substr(1, name.size() - 5));
  } catch (...) {
    return 0;
  }
}

int32_t HighestFileNumber(std::string_view mask) {
  try {
    int32_t highest = 0;
    for (const std::string& name :
         os::ListMatching(GetPathFolder(mask), GetPathFileName(mask), os::MaskSearch{.include_folders = true}))
      highest = std::max(highest, FileNameNumber(name));
    return highest;
  } catch (...) {
    return 0;
  }
}

}  // namespace dk6
