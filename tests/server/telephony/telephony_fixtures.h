// Fixtures of the server host tests: a clock that runs the long waits fast,
// a data module on a temporary home with a configuration that starts, fake
// server threads that record what happens to them, and log readers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/config/system_model.h"
#include "platform/os/clock.h"
#include "server/datamodule/data_module.h"
#include "server/telephony/worker_thread.h"
#include "tests/support/temp_folder.h"

namespace dk6::testing {

using namespace std::chrono_literals;

// A local wall-clock moment, so that weekdays are known.
inline std::chrono::system_clock::time_point LocalMoment(int year, int month, int day, int hour) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}
// 2024-03-04 was a Monday.
inline std::chrono::system_clock::time_point Weekday(int days_after_monday) {
  return LocalMoment(2024, 3, 4 + days_after_monday, 12);
}

// A manual clock whose sleeps also let a little real time pass (the
// simulated time divided by `divisor`), so that other threads get to run
// while a wait counts down. `on_sleep` runs on the sleeping thread first,
// `on_wall` on the thread that reads the wall time (every log line does).
class PacedClock final : public os::Clock {
 public:
  PacedClock(std::chrono::system_clock::time_point start, int64_t divisor) : manual_(start), divisor_(divisor) {}
  std::chrono::system_clock::time_point WallNow() override {
    if (on_wall) on_wall();
    return manual_.WallNow();
  }
  int64_t TickMs() override { return manual_.TickMs(); }
  void SleepMs(int64_t ms) override {
    if (on_sleep) on_sleep(ms);
    manual_.Advance(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms / divisor_));
    std::this_thread::yield();
  }
  void SetWall(std::chrono::system_clock::time_point t) { manual_.SetWall(t); }

  std::function<void(int64_t)> on_sleep;  // set before any thread sleeps
  std::function<void()> on_wall;          // set before any thread runs

 private:
  os::ManualClock manual_;
  int64_t divisor_;
};

// Polls with a generous real deadline (sanitizer builds on two cores).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The texts of a log's lines, each checked for its "MM/DD/YYYY hh:mm:ss:"
// stamp: a torn or interleaved line shows up as a line without one.
inline std::vector<std::string> LogTexts(const std::string& text) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const bool stamped = line.size() >= 20 && line[2] == '/' && line[5] == '/' && line[10] == ' ' &&
                         line[13] == ':' && line[16] == ':' && line[19] == ':';
    texts.push_back(stamped ? line.substr(20) : "UNSTAMPED:" + line);
    start = end + 2;
  }
  return texts;
}

inline long CountOf(const std::vector<std::string>& texts, std::string_view text) {
  return std::count(texts.begin(), texts.end(), text);
}
inline bool Contains(const std::vector<std::string>& texts, std::string_view text) { return CountOf(texts, text) > 0; }
// Index of the first line equal to the text; npos-like texts.size() when absent.
inline size_t IndexOf(const std::vector<std::string>& texts, std::string_view text) {
  return static_cast<size_t>(std::find(texts.begin(), texts.end(), text) - texts.begin());
}

// What happened to the fake threads, in order.
class Journal {
 public:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// A server thread that records its run, its reset request and its end, and
// ends on Terminate unless it is stubborn (then only on Release). `body`
// runs first on the thread when set.
class FakeThread final : public WorkerThread {
 public:
  FakeThread(std::string name, Journal& journal, bool stubborn = false)
      : name_(std::move(name)), journal_(journal), stubborn_(stubborn) {}
  ~FakeThread() override {
    Release();
    Join();
  }

  void RequestReset() override {
    journal_.Add(name_ + " reset" + (Terminated() ? " after terminate" : ""));
    wake_.notify_all();
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
  }

  std::function<void()> body;

 protected:
  void Execute() override {
    journal_.Add(name_ + " runs");
    if (body) body();
    std::unique_lock lock(mutex_);
    // Terminate only sets a flag, so the flag is polled.
    while (!released_ && (stubborn_ || !Terminated())) wake_.wait_for(lock, 2ms);
    journal_.Add(name_ + " ends");
  }

 private:
  std::string name_;
  Journal& journal_;
  bool stubborn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
};

// A home folder whose data module starts: a default configuration (with the
// purge days given) and an acceptable key-map file.
inline void WriteStartableConfiguration(TDataModule1& dm, const std::string& purging_days = "None") {
  TSystem system;
  system.InitDefaults();
  system.PURGING_DAYS = purging_days;
  system.SaveWithBackup(dm.BackupDir, dm.DBDir, "DK6.XML");
  WriteText(dm.DBDir + "/FuncXref.xml", "<COMMANDS>\r\n<MATRIX>\r\n</MATRIX>\r\n</COMMANDS>\r\n");
}

inline TDataModule1::Options ModuleOptions(const std::string& home, os::Clock& clock,
                                           std::function<void()> stop_service) {
  TDataModule1::Options options;
  options.home = home;
  options.program_file = home + "/Bin/dk6service";
  options.clock = &clock;
  options.stop_service = std::move(stop_service);
  options.free_disk_bytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
  return options;
}

}  // namespace dk6::testing
