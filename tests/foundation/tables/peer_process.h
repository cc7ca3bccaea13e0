// A second process for tests of what happens between programs that share a
// table: record locks, waits, crashes. It is forked before the test opens any
// table (a SQLite connection must never cross a fork) and runs its body,
// which talks with the test one line at a time over two pipes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace dk6::testing {

class PeerChannel {
 public:
  PeerChannel(int in, int out) : in_(in), out_(out) {}

  void Send(const std::string& line) {
    const std::string data = line + "\n";
    if (write(out_, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
      throw std::runtime_error("peer pipe write failed");
    }
  }

  // The next line; "" when the other side is gone or is silent for a minute
  // (a hang guard, never reached by a passing test).
  std::string Receive() {
    std::string line;
    for (;;) {
      pollfd ready{in_, POLLIN, 0};
      if (poll(&ready, 1, 60000) <= 0) return "";
      char c;
      if (read(in_, &c, 1) != 1) return "";
      if (c == '\n') return line;
      line += c;
    }
  }

 private:
  int in_;
  int out_;
};

class PeerProcess {
 public:
  // The body's exceptions end the child with status 1 after sending
  // "error: <what>".
  explicit PeerProcess(const std::function<void(PeerChannel&)>& body) {
    int to_child[2];
    int to_parent[2];
    if (pipe(to_child) != 0 || pipe(to_parent) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      close(to_child[1]);
      close(to_parent[0]);
      PeerChannel channel(to_child[0], to_parent[1]);
      int status = 0;
      try {
        body(channel);
      } catch (const std::exception& e) {
        try {
          channel.Send(std::string("error: ") + e.what());
        } catch (const std::exception&) {
        }
        status = 1;
      }
      _exit(status);  // no destructors, no test framework teardown in the child
    }
    close(to_child[0]);
    close(to_parent[1]);
    channel_ = std::make_unique<PeerChannel>(to_parent[0], to_child[1]);
    in_ = to_parent[0];
    out_ = to_child[1];
  }

  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  ~PeerProcess() {
    if (pid_ > 0) Kill();
    close(in_);
    close(out_);
  }

  void Send(const std::string& line) { channel_->Send(line); }
  std::string Receive() { return channel_->Receive(); }

  // The child's exit status (-1 when it was killed).
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Ends the child the hard way, as a crash would.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::unique_ptr<PeerChannel> channel_;
};

}  // namespace dk6::testing
