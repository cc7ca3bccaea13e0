// The thread that runs libre's event loop for one control.
//
// libre is not thread-safe, and its loop must keep serving timers, sockets
// and the 20 ms media tick however seldom the control's user comes by: so the
// loop runs on a thread of its own and every libre call is made on that
// thread; Call() runs a task there and waits for it. The thread has a libre
// context of its own (re_thread_init), so that several controls may live in
// one process (a restart, tests); libre 1.1.0's re_thread_enter/leave would
// only lock the process-wide context, which such a thread does not use.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

struct mqueue;

namespace dk6::sip {

class StackThread {
 public:
  StackThread() = default;
  StackThread(const StackThread&) = delete;
  StackThread& operator=(const StackThread&) = delete;
  ~StackThread();

  // Starts the thread: `setup` runs on it before the loop (false: the loop
  // does not start, the thread ends and Start returns false); `teardown`
  // runs on it after the loop has ended.
  bool Start(std::function<bool()> setup, std::function<void()> teardown);
  // Runs the task on the stack thread and returns when it has run. Runs it
  // at once when the loop is not running or when called from the stack thread.
  void Call(const std::function<void()>& task);
  // Ends the loop; called from the stack thread.
  void RequestStop();
  // Waits for the thread to end (after RequestStop).
  void Join();
  bool Running() const;
  bool OnStackThread() const;

 private:
  void Body(std::function<bool()> setup, std::function<void()> teardown, std::promise<bool> started);
  void RunQueuedTasks();
  static void Wake(int id, void* data, void* arg);

  mutable std::mutex mutex_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool running_ = false;
  std::thread::id thread_id_;
  struct mqueue* wakeup_ = nullptr;
  std::thread thread_;
};

}  // namespace dk6::sip
