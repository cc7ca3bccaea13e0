#include "platform/service/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/os/unique_fd.h"

extern char** environ;

namespace dk6::service {
namespace {

// posix_spawn's file actions and attributes; error is 0 or the errno of
// setting them up.
class SpawnSetup {
 public:
  explicit SpawnSetup(short extra_flags) {
    has_actions_ = (error = posix_spawn_file_actions_init(&actions_)) == 0;
    if (error == 0) has_attributes_ = (error = posix_spawnattr_init(&attributes_)) == 0;
    // The daemon and the console block the signals they wait for; a child
    // must not inherit that.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes_, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error == 0) {
      error = posix_spawnattr_setflags(
          &attributes_, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags));
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    if (has_attributes_) posix_spawnattr_destroy(&attributes_);
    if (has_actions_) posix_spawn_file_actions_destroy(&actions_);
  }

  void Open(int fd, const char* path, int flags) {
    if (error == 0) error = posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0);
  }
  void Dup(int fd, int to) {
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions_, fd, to);
  }
  void CloseFrom(int fd) {
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions_, fd);
  }
  void ChangeFolder(const std::string& folder) {
    if (error == 0 && !folder.empty()) error = posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

  int error = 0;

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool has_actions_ = false;
  bool has_attributes_ = false;
};

std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int WaitFor(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::string& working_folder, pid_t& pid) {
  // A new session: a Ctrl-C or hang-up in the console's terminal must not
  // reach the server.
  SpawnSetup setup{POSIX_SPAWN_SETSID};
  setup.Open(0, "/dev/null", O_RDONLY);
  setup.Open(1, "/dev/null", O_WRONLY);
  setup.Dup(1, 2);
  setup.CloseFrom(3);
  setup.ChangeFolder(working_folder);
  if (setup.error != 0) return setup.error;

  auto argv = Argv(program, args);
  if (const int error = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
      error != 0) {
    return error;
  }
  // One waiter per child, on that pid only, so other waits of the caller keep
  // their children's status.
  std::thread([child = pid] {
    int status = 0;
    WaitFor(child, status);
  }).detach();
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

  SpawnSetup setup{0};
  setup.Open(0, "/dev/null", O_RDONLY);
  setup.Dup(write_end.get(), 1);
  setup.Dup(write_end.get(), 2);
  setup.CloseFrom(3);
  if ((result.error = setup.error) != 0) return result;

  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  auto child_argv = Argv(argv[0], args);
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
  if ((result.error = WaitFor(pid, status)) != 0) return result;
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace dk6::service
