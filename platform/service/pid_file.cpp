#include "platform/service/pid_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/db/process_identity.h"
#include "platform/os/file_ops.h"
#include "platform/os/unique_fd.h"

namespace dk6::service {
namespace {

std::optional<int64_t> ParseNumber(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
    if (text.starts_with("\r\n")) {
      text.remove_prefix(2);
    } else {
      text.remove_prefix(1);
    }
  }
  return lines;
}

}  // namespace

std::string FormatPidFile(const PidFileContent& content) {
  return std::to_string(content.pid) + "\n" + std::to_string(content.start) + "\n" + content.state + "\n";
}

std::optional<PidFileContent> ParsePidFile(const std::string& text) {
  const auto lines = Lines(text);
  if (lines.size() < 3 || lines[2].empty()) return std::nullopt;
  const auto pid = ParseNumber(lines[0]);
  const auto start = ParseNumber(lines[1]);
  if (!pid || *pid == 0 || !start) return std::nullopt;
  return PidFileContent{*pid, *start, std::string{lines[2]}};
}

std::optional<PidFileContent> ReadPidFile(const std::string& path, int* read_error) {
  if (read_error) *read_error = 0;
  // O_NONBLOCK: a FIFO planted in the Run folder must not hang the console.
  os::UniqueFd fd{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (!fd.valid()) {
    if (read_error && errno != ENOENT) *read_error = errno;
    return std::nullopt;
  }
  std::string text;
  char buffer[256];
  while (text.size() < 4096) {  // a pid file is a few dozen bytes
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (read_error) *read_error = errno;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return ParsePidFile(text);
}

void WritePidFile(const std::string& path, const PidFileContent& content) {
  const std::filesystem::path folder = std::filesystem::path{path}.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  os::WriteFileAtomic(path, FormatPidFile(content));
}

os::UniqueFd LockPidFileFolder(const std::string& path) {
  if (path.empty()) return os::UniqueFd{};
  std::filesystem::path folder = std::filesystem::path{path}.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  os::UniqueFd fd{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (!fd.valid()) return fd;
  while (flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return os::UniqueFd{};
  }
  return fd;
}

bool NamesLiveProcess(const PidFileContent& content) {
  return db::IsRunning(db::ProcessIdentity{content.pid, content.start});
}

}  // namespace dk6::service
