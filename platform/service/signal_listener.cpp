#include "platform/service/signal_listener.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace dk6::service {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGPWR);
  return set;
}

[[noreturn]] void Fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

}  // namespace

SignalListener::SignalListener(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  const sigset_t set = StopSignals();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) Fail(error, "pthread_sigmask");
  signals_.Reset(signalfd(-1, &set, SFD_CLOEXEC));
  if (!signals_.valid()) Fail(errno, "signalfd");
  wake_.Reset(eventfd(0, EFD_CLOEXEC));
  if (!wake_.valid()) Fail(errno, "eventfd");
  thread_ = std::thread([this] { Listen(); });
}

SignalListener::~SignalListener() {
  const uint64_t one = 1;
  while (write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void SignalListener::Listen() {
  pollfd fds[2] = {{signals_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;  // cannot happen with valid descriptors; never spin
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    signalfd_siginfo info{};
    const ssize_t got = read(signals_.get(), &info, sizeof info);
    if (got == static_cast<ssize_t>(sizeof info)) on_signal_(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace dk6::service
