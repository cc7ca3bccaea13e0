// The one clock the server waits and reads time through, so that tests can
// run the 1 s, 4 s, 36 s and 60 s waits of start-up, heartbeat and stop in no
// time. Threads that sleep on a ManualClock advance it instead.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace dk6::os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall-clock time (for dates, day changes and log text).
  virtual std::chrono::system_clock::time_point WallNow() = 0;
  // Milliseconds of a steady counter (for intervals and deadlines).
  virtual int64_t TickMs() = 0;
  virtual void SleepMs(int64_t ms) = 0;
};

// The real clock.
class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point WallNow() override { return std::chrono::system_clock::now(); }
  int64_t TickMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

// A clock that moves only when told to or when someone sleeps on it: a sleep
// advances both the wall time and the tick by its length and yields, so
// other threads get to run between steps.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::now())
      : wall_ms_(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count()) {}
  std::chrono::system_clock::time_point WallNow() override {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(wall_ms_.load()));
  }
  int64_t TickMs() override { return tick_ms_.load(); }
  void SleepMs(int64_t ms) override {
    Advance(std::max<int64_t>(ms, 0));
    std::this_thread::yield();
  }
  void Advance(int64_t ms) {
    wall_ms_ += ms;
    tick_ms_ += ms;
  }
  void SetWall(std::chrono::system_clock::time_point t) {
    wall_ms_ = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  }

 private:
  std::atomic<int64_t> wall_ms_;
  std::atomic<int64_t> tick_ms_{1000};
};

}  // namespace dk6::os
