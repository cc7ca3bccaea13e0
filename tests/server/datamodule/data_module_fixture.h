// A data module on a temporary home folder with a manual clock and a
// recording stop request, plus readers of its logs and status tables.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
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
#include "foundation/tables/table_classes.h"
#include "platform/os/clock.h"
#include "server/datamodule/data_module.h"
#include "tests/support/temp_folder.h"

namespace dk6::testing {

// A local wall-clock moment, so that date and time texts are known.
inline std::chrono::system_clock::time_point LocalMoment(int year, int month, int day, int hour, int minute,
                                                         int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

class DataModuleTest : public ::testing::Test {
 protected:
  DataModuleTest() : clock_(LocalMoment(2024, 3, 5, 14, 7, 9)) {
    TDataModule1::Options options;
    options.home = home_.path();
    options.program_file = home_ / "Bin/dk6service";
    options.clock = &clock_;
    options.stop_service = [this] {
      std::lock_guard lock(stop_mutex_);
      stop_threads_.push_back(std::this_thread::get_id());
      if (on_stop_) on_stop_();
    };
    dm_ = std::make_unique<TDataModule1>(std::move(options));
  }

  TDataModule1& dm() { return *dm_; }

  std::string Home(std::string_view relative) const { return home_ / relative; }
  std::string Log(std::string_view name) const { return ReadText(home_ / ("Logs/" + std::string(name))); }
  bool Exists(std::string_view relative) const { return std::filesystem::exists(home_ / relative); }

  std::vector<std::thread::id> StopThreads() {
    std::lock_guard lock(stop_mutex_);
    return stop_threads_;
  }

  // Opens the status tables as DataStart does.
  void OpenSystemTable() {
    dm().SystemTable = std::make_unique<System_Table>();
    dm().SystemTable->OpenTable(1, dm().DBDir);
  }
  void OpenChannelsTable() {
    dm().ChannelsTable = std::make_unique<Channels_Table>();
    dm().ChannelsTable->OpenTable(1, dm().DBDir);
  }

  // Another cursor on a table, as the console would have one.
  template <class Table>
  std::unique_ptr<Table> Reader() {
    auto table = std::make_unique<Table>();
    table->OpenTable(1, dm().DBDir);
    return table;
  }

  // A configuration written into the home's DB folder as the console saves it.
  static std::unique_ptr<TSystem> Config() {
    auto system = std::make_unique<TSystem>();
    system->InitDefaults();
    return system;
  }
  void SaveConfig(TSystem& system) { system.SaveWithBackup(dm().BackupDir, dm().DBDir, "DK6.XML"); }

  TempFolder home_;
  os::ManualClock clock_;
  std::mutex stop_mutex_;
  std::vector<std::thread::id> stop_threads_;
  std::function<void()> on_stop_;
  std::unique_ptr<TDataModule1> dm_;
};

// Lines of a log, without their line ends.
inline std::vector<std::string> LogLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// True when the log has a line "<date> <time>:" + text.
inline bool HasLine(std::string_view log, std::string_view text) {
  for (const std::string& line : LogLines(log)) {
    if (line.size() == 20 + text.size() && line.compare(20, std::string::npos, text) == 0 && line[19] == ':') {
      return true;
    }
  }
  return false;
}

}  // namespace dk6::testing
