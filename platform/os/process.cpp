#include "platform/os/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace dk6::os {
namespace {

// posix_spawn's file actions and attributes for one start; error is 0 or
// the errno of setting them up.
class SpawnSetup {
 public:
  explicit SpawnSetup(const std::string& working_folder) {
    has_actions_ = (error = posix_spawn_file_actions_init(&actions_)) == 0;
    if (error == 0) has_attributes_ = (error = posix_spawnattr_init(&attributes_)) == 0;
    if (error == 0 && !working_folder.empty()) {
      error = posix_spawn_file_actions_addchdir_np(&actions_, working_folder.c_str());
    }
    // The child sees only 0, 1 and 2: our sockets, database files and lock
    // descriptors must not live on in a program we start.
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    // The server blocks the signals it waits for and ignores SIGPIPE; both
    // would otherwise be inherited across exec.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes_, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error == 0) error = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    if (has_attributes_) posix_spawnattr_destroy(&attributes_);
    if (has_actions_) posix_spawn_file_actions_destroy(&actions_);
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

// 0 or the errno of waitpid.
int WaitFor(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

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
  const SpawnSetup setup{working_folder};
  if ((result.error = setup.error) != 0) return result;

  const std::string path = ProgramPath(program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // glibc reports a failed chdir or exec of the child (missing program, no
  // execute permission) as posix_spawn's own result, not as exit code 127.
  pid_t pid = 0;
  if ((result.error = posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), argv.data(), environ)) !=
      0) {
    return result;
  }

  if (!wait) {
    // One waiter per child, blocking in waitpid on that pid only: a SIGCHLD
    // handler reaping any child would steal the status of waiting callers.
    std::thread([pid] {
      int status = 0;
      WaitFor(pid, status);
    }).detach();
    return result;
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
