// Starting the daemon detached and running systemctl with its output read.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace dk6::service {

// Starts program (absolute path) with args in a new session, stdio on
// /dev/null, no other descriptor inherited, default signal handling, in
// working_folder. The child outlives the caller and is reaped in the
// background while the caller lives, so no zombie is left. 0 or an errno
// (glibc reports a failed chdir or exec as posix_spawn's own result).
int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::string& working_folder, pid_t& pid);

struct CommandResult {
  int error = 0;      // errno when the command could not be run
  int exit_code = 0;  // exit status, 128 + signal when killed
  std::string output; // stdout and stderr together
};

// Runs argv[0] (looked up in PATH) with stdin on /dev/null and waits for it.
CommandResult RunCommand(const std::vector<std::string>& argv);

}  // namespace dk6::service
