// The one thread that receives the daemon's stop signals, so no signal
// handler ever runs inside the server's own threads.
#pragma once

#include <functional>
#include <thread>

#include "platform/os/unique_fd.h"

namespace dk6::service {

class SignalListener {
 public:
  // Blocks SIGTERM, SIGINT and SIGPWR in the calling thread (threads created
  // later inherit the mask) and starts the listening thread, which calls
  // on_signal with each signal's number. Throws std::system_error.
  explicit SignalListener(std::function<void(int)> on_signal);
  // Wakes the thread through an eventfd and joins it.
  ~SignalListener();
  SignalListener(const SignalListener&) = delete;
  SignalListener& operator=(const SignalListener&) = delete;

 private:
  void Listen();

  std::function<void(int)> on_signal_;
  os::UniqueFd signals_;
  os::UniqueFd wake_;
  std::thread thread_;
};

}  // namespace dk6::service
