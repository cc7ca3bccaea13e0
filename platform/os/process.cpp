#include "platform/os/process.h"

#include <spawn.h>

#include <filesystem>

#include "platform/os/spawn_setup.h"

extern char** environ;

namespace dk6::os {
namespace {

// The child changes folder before exec, so a relative program name is made
// absolute first: it names a file in the caller's folder, as on Windows.
std::string ProgramPath(const std::string& program) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(program, error);
  return error ? program : absolute.string();
}

}  // namespace

ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& working_folder, bool wait) {
  ProcessResult result;
  SpawnSetup setup;
  setup.ChangeFolder(working_folder);
  // The child sees only 0, 1 and 2: our sockets, database files and lock
  // descriptors must not live on in a program we start.
  setup.CloseFrom(3);
  if ((result.error = setup.error) != 0) return result;

  const std::string path = ProgramPath(program);
  auto argv = SpawnArgv(path, args);

  // glibc reports a failed chdir or exec of the child (missing program, no
  // execute permission) as posix_spawn's own result, not as exit code 127.
  pid_t pid = 0;
  if ((result.error = posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), argv.data(), environ)) !=
      0) {
    return result;
  }

  if (!wait) {
    ReapInBackground(pid);
    return result;
  }

  int status = 0;
  if ((result.error = WaitForChild(pid, status)) != 0) return result;
  result.exit_code = ExitCodeOf(status);
  return result;
}

std::vector<std::string> SplitCommandLine(std::string_view params) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;  // also true for "", which is an empty argument
  bool quoted = false;
  for (const char c : params) {
    if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {  // every control character is a blank
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else {
      current += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(std::move(current));
  return args;
}

}  // namespace dk6::os
