// The base of every server thread (channel, SIP, housekeeping).
//
// Two phases: the object is built whole first, and only Start() runs its
// body, so a virtual body never runs on a half-built object. A thread that is
// never started simply never runs.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace dk6 {

class WorkerThread {
 public:
  using EndNotification = std::function<void(WorkerThread&)>;

  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Joins the thread. The owner must not destroy an object whose body still
  // runs (the derived part would vanish under it).
  virtual ~WorkerThread();

  // Called on the worker thread after the body returned; set before Start.
  void SetEndNotification(EndNotification notification);
  // Runs the body on a new thread; later calls do nothing.
  void Start();
  // Asks the body to end; it looks at Terminated() between its steps.
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  bool Started() const { return started_.load(); }
  // True once the body and the end notification have returned.
  bool Finished() const { return finished_.load(); }

  // A thread blocked in a task is asked to leave it; nothing by default.
  virtual void RequestReset() {}

 protected:
  WorkerThread() = default;
  virtual void Execute() = 0;
  // Waits for the body and the end notification; for destructors of derived
  // classes whose members the body uses, which go before the base's join.
  void Join();

 private:
  void Run();

  EndNotification end_notification_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace dk6
