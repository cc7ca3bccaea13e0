#include "platform/service/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/spawn_setup.h"
#include "platform/os/unique_fd.h"

extern char** environ;

namespace dk6::service {

int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::string& working_folder, pid_t& pid) {
  // A new session: a Ctrl-C or hang-up in the console's terminal must not
  // reach the server.
  os::SpawnSetup setup{POSIX_SPAWN_SETSID};
  setup.Open(0, "/dev/null", O_RDONLY);
  setup.Open(1, "/dev/null", O_WRONLY);
  setup.Dup(1, 2);
  setup.CloseFrom(3);
  setup.ChangeFolder(working_folder);
  if (setup.error != 0) return setup.error;

  auto argv = os::SpawnArgv(program, args);
  if (const int error = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
      error != 0) {
    return error;
  }
  os::ReapInBackground(pid);
  return 0;
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  if (argv.empty()) {
    result.error = EINVAL;
    return result;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }
  os::UniqueFd read_end{ends[0]};
  os::UniqueFd write_end{ends[1]};

  os::SpawnSetup setup;
  setup.Open(0, "/dev/null", O_RDONLY);
  setup.Dup(write_end.get(), 1);
  setup.Dup(write_end.get(), 2);
  setup.CloseFrom(3);
  if ((result.error = setup.error) != 0) return result;

  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  auto child_argv = os::SpawnArgv(argv[0], args);
  pid_t pid = 0;
  if ((result.error = posix_spawnp(&pid, argv[0].c_str(), setup.actions(), setup.attributes(), child_argv.data(),
                                   environ)) != 0) {
    return result;
  }
  write_end.Reset(-1);  // so the read sees the end when the child is done

  char buffer[4096];
  for (;;) {
    const ssize_t got = read(read_end.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<size_t>(got));
  }
  int status = 0;
  if ((result.error = os::WaitForChild(pid, status)) != 0) return result;
  result.exit_code = os::ExitCodeOf(status);
  return result;
}

}  // namespace dk6::service
