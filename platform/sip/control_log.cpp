#include "platform/sip/control_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "foundation/util/date_time.h"
#include "foundation/util/files.h"
#include "platform/sip/libre_api.h"

// re_dbg.h is not part of re.h; it wants a module name and level of its own.
#define DEBUG_MODULE "dk6sip"
#define DEBUG_LEVEL 0
#include <re/re_dbg.h>

namespace dk6::sip {
namespace {

constexpr int64_t kLogLimit = 10'000'000;
constexpr int kTrimCheckEvery = 1000;

// libre has one process-wide debug handler; it feeds every live log, and
// discards the text when there is none (it would go to stderr otherwise).
struct LibreDebugSink {
  std::mutex mutex;
  std::set<ControlLog*> logs;
};

LibreDebugSink& Sink() {
  static LibreDebugSink sink;
  return sink;
}

int LevelOfLibre(int dbg_level) {
  if (dbg_level <= DBG_WARNING) return kLogWarning;
  if (dbg_level == DBG_NOTICE) return kLogInfo;
  return kLogDebug;
}

void LibreDebugHandler(int level, const char* text, size_t length, void*) {
  std::string_view line{text, length};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) return;
  LibreDebugSink& sink = Sink();
  std::lock_guard lock(sink.mutex);
  for (ControlLog* log : sink.logs) log->Write(LevelOfLibre(level), std::string{"libre: "} + std::string{line});
}

void InstallLibreHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    dbg_init(DBG_INFO, DBG_NONE);
    dbg_handler_set(LibreDebugHandler, nullptr);
  });
}

std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(ms));
  return DateTimeText(ToDateTime(now)) + millis;
}

}  // namespace

ControlLog::ControlLog() {
  InstallLibreHandler();
  LibreDebugSink& sink = Sink();
  std::lock_guard lock(sink.mutex);
  sink.logs.insert(this);
}

ControlLog::~ControlLog() {
  LibreDebugSink& sink = Sink();
  std::lock_guard lock(sink.mutex);
  sink.logs.erase(this);
}

void ControlLog::Configure(const std::string& file_name, int level) {
  std::lock_guard lock(mutex_);
  if (file_name == file_name_ && level == level_) return;
  file_name_ = file_name;
  level_ = file_name.empty() ? 0 : std::clamp(level, 0, kLogDebug);
  fd_.Reset(-1);
  if (level_ > 0) OpenLocked();
}

bool ControlLog::Enabled(int level) const {
  std::lock_guard lock(mutex_);
  return level <= level_ && fd_.valid();
}

void ControlLog::OpenLocked() {
  fd_.Reset(::open(file_name_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
}

void ControlLog::Write(int level, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (level > level_ || !fd_.valid()) return;
  std::string line = TimeStamp() + " " + std::string{text} + "\r\n";
  // A log line is a side note: a failed write is not worth more than a retry on the next line.
  [[maybe_unused]] const ssize_t written = ::write(fd_.get(), line.data(), line.size());
  if (++lines_since_trim_ >= kTrimCheckEvery) {
    lines_since_trim_ = 0;
    TrimLogFile(file_name_, kLogLimit);
    OpenLocked();  // trimming replaces the file
  }
}

}  // namespace dk6::sip
