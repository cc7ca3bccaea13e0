#include "foundation/util/programs.h"

#include <string>

#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/os/process.h"

namespace dk6 {
namespace {

void Start(const std::string& program, std::string_view params, const std::string& folder, bool wait,
           uint16_t& result) {
  os::ProcessResult outcome = os::StartProcess(program, os::SplitCommandLine(params), folder, wait);
  if (outcome.error != 0) {
    result = static_cast<uint16_t>(outcome.error);
  } else if (wait) {
    result = static_cast<uint16_t>(outcome.exit_code);
  }
}

}  // namespace

void ExecuteProgram(std::string_view program, std::string_view params, bool wait, uint16_t& result) {
  std::string path = NativePath(program);
  Start(path, params, GetPathFolder(path), wait, result);
}

void RunAndWait(std::string_view program, std::string_view params, bool wait, uint16_t& result) {
  result = 0;
  std::string path = NativePath(TrimText(program));
  Start(path, params, GetFolderPart(path), wait, result);
}

}  // namespace dk6
