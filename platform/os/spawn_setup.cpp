#include "platform/os/spawn_setup.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace dk6::os {

SpawnSetup::SpawnSetup(short extra_flags) {
  has_actions_ = (error = posix_spawn_file_actions_init(&actions_)) == 0;
  if (error == 0) has_attributes_ = (error = posix_spawnattr_init(&attributes_)) == 0;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes_, &none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes_, &all);
  if (error == 0) {
    error = posix_spawnattr_setflags(&attributes_,
                                     static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags));
  }
}

SpawnSetup::~SpawnSetup() {
  if (has_attributes_) posix_spawnattr_destroy(&attributes_);
  if (has_actions_) posix_spawn_file_actions_destroy(&actions_);
}

void SpawnSetup::Open(int fd, const char* path, int flags) {
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0);
}

void SpawnSetup::Dup(int fd, int to) {
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions_, fd, to);
}

void SpawnSetup::CloseFrom(int fd) {
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions_, fd);
}

void SpawnSetup::ChangeFolder(const std::string& folder) {
  if (error == 0 && !folder.empty()) error = posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
}

std::vector<char*> SpawnArgv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int WaitForChild(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    WaitForChild(pid, status);
  }).detach();
}

}  // namespace dk6::os
