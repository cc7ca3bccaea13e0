#include "platform/sip/stack_thread.h"

#include <pthread.h>

#include <utility>

#include "platform/sip/libre_api.h"

namespace dk6::sip {
namespace {

// libre_init seeds libre's random numbers and is needed once per process.
void InitLibreOnce() {
  static std::once_flag once;
  std::call_once(once, [] { libre_init(); });
}

// Enough descriptors for 1000 channels' RTP and RTCP sockets.
constexpr int kMaxDescriptors = 4096;

}  // namespace

StackThread::~StackThread() {
  if (Running()) Call([this] { RequestStop(); });
  Join();
}

bool StackThread::Start(std::function<bool()> setup, std::function<void()> teardown) {
  if (thread_.joinable()) return false;
  InitLibreOnce();
  std::promise<bool> started;
  std::future<bool> result = started.get_future();
  thread_ = std::thread(&StackThread::Body, this, std::move(setup), std::move(teardown), std::move(started));
  if (result.get()) return true;
  thread_.join();
  return false;
}

void StackThread::Body(std::function<bool()> setup, std::function<void()> teardown, std::promise<bool> started) {
  pthread_setname_np(pthread_self(), "sip-stack");
  re_thread_init();
  fd_setsize(kMaxDescriptors);
  bool ok = mqueue_alloc(&wakeup_, &StackThread::Wake, this) == 0;
  {
    std::lock_guard lock(mutex_);
    thread_id_ = std::this_thread::get_id();
  }
  if (ok) ok = setup();
  if (!ok) {
    teardown();
    wakeup_ = static_cast<struct mqueue*>(mem_deref(wakeup_));
    re_thread_close();
    std::lock_guard lock(mutex_);
    thread_id_ = {};
    started.set_value(false);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    running_ = true;
  }
  started.set_value(true);
  re_main(nullptr);
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  RunQueuedTasks();  // nothing waits for ever on a task that came in as the loop ended
  teardown();
  wakeup_ = static_cast<struct mqueue*>(mem_deref(wakeup_));
  re_thread_close();
  std::lock_guard lock(mutex_);
  thread_id_ = {};
}

void StackThread::Wake(int, void*, void* arg) { static_cast<StackThread*>(arg)->RunQueuedTasks(); }

void StackThread::RunQueuedTasks() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void StackThread::Call(const std::function<void()>& task) {
  std::future<void> done;
  {
    std::lock_guard lock(mutex_);
    if (!running_ || std::this_thread::get_id() == thread_id_) {
      done = {};
    } else {
      std::packaged_task<void()> queued([&task] { task(); });
      done = queued.get_future();
      tasks_.push_back(std::move(queued));
      if (mqueue_push(wakeup_, 0, nullptr) != 0) {
        // Without a wake-up the loop would not see the task: take it back.
        tasks_.pop_back();
        done = {};
      }
    }
  }
  if (!done.valid()) {
    task();
    return;
  }
  done.get();
}

void StackThread::RequestStop() { re_cancel(); }

void StackThread::Join() {
  if (thread_.joinable()) thread_.join();
}

bool StackThread::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool StackThread::OnStackThread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == thread_id_;
}

}  // namespace dk6::sip
