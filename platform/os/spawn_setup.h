// What every posix_spawn of the server and the console shares: the file
// actions and attributes of one start, the argument vector, the wait for a
// child and the reaping of children nobody waits for.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace dk6::os {

// posix_spawn's file actions and attributes for one start; error is 0 or the
// errno of the first step that failed (later steps are then skipped). Every
// child gets an empty signal mask and default handling of every signal: the
// server blocks the signals it waits for and ignores SIGPIPE, and both would
// otherwise be inherited across exec.
class SpawnSetup {
 public:
  explicit SpawnSetup(short extra_flags = 0);
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup();

  void Open(int fd, const char* path, int flags);
  void Dup(int fd, int to);
  void CloseFrom(int fd);
  void ChangeFolder(const std::string& folder);  // nothing when empty

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

  int error = 0;

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool has_actions_ = false;
  bool has_attributes_ = false;
};

// program, then args, then the terminating null; points into the strings.
std::vector<char*> SpawnArgv(const std::string& program, const std::vector<std::string>& args);

// Waits for the child; 0 or the errno of waitpid.
int WaitForChild(pid_t pid, int& status);

// A wait status as an exit code: the exit status, 128 + signal when killed.
int ExitCodeOf(int status);

// One waiter per child, blocking in waitpid on that pid only: a SIGCHLD
// handler reaping any child would steal the status of waiting callers.
void ReapInBackground(pid_t pid);

}  // namespace dk6::os
