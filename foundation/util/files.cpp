#include "foundation/util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "foundation/util/date_time.h"
#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_resolver.h"
#include "platform/os/unique_fd.h"

namespace dk6 {
namespace {

constexpr size_t kMaxTextLines = 100000;

// The existing file a name refers to, found without regard to case.
std::string Existing(std::string_view file) { return os::ResolveNoCase(file); }

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string FolderOrCurrent(std::string_view mask) {
  std::string folder = GetPathFolder(mask);
  return folder.empty() ? std::string(".") : folder;
}

std::vector<std::string> MatchingFiles(std::string_view mask) {
  return os::ListMatching(FolderOrCurrent(mask), GetPathFileName(mask));
}

std::string AgeStamp(os::FileTime modified) {
  DateTimeParts p = DecodeDateTime(ToDateTime(modified));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  return buf;
}

bool Moved(std::string_view from, std::string_view to, bool replace) {
  try {
    os::MoveFile(Existing(from), NativePath(to), replace);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

[[noreturn]] void RaiseErrno(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Feeds every line of the file (without its end: LF, CR LF or CR) to the
// callback until it returns false or kMaxTextLines lines were given; nothing
// when the file does not exist.
void ForEachLine(std::string_view file, const std::function<bool(std::string_view)>& on_line) {
  std::string path = Existing(file);
  os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return;
    RaiseErrno("Cannot open", path);
  }
  std::string line;
  size_t lines = 0;
  bool after_cr = false;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno("Cannot read", path);
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (after_cr && c == '\n') {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        if (!on_line(line) || ++lines >= kMaxTextLines) return;
        line.clear();
      } else {
        line.push_back(c);
      }
    }
  }
  if (!line.empty()) on_line(line);
}

}  // namespace

std::string FindFirstName(std::string_view mask, TFileSearch& search) {
  search.names = MatchingFiles(mask);
  search.next = 0;
  return FindNextName(search);
}

std::string FindNextName(TFileSearch& search) {
  if (search.next >= search.names.size()) return {};
  return search.names[search.next++];
}

void CloseFileSearch(TFileSearch& search) {
  search.names.clear();
  search.next = 0;
}

int EraseOneFile(std::string_view file) {
  std::string path = Existing(file);
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

bool EraseFiles(std::string_view file_or_mask) {
  if (!HasWildcard(GetPathFileName(file_or_mask))) return EraseOneFile(file_or_mask) == 0;
  std::string folder = FolderOrCurrent(file_or_mask);
  bool any = false;
  for (const std::string& name : MatchingFiles(file_or_mask)) {
    if (::unlink(Existing(PathJoin(folder, name)).c_str()) == 0) any = true;
  }
  return any;
}

void EraseFilesEx(std::string_view folder, std::string_view mask) {
  std::string with_separator = AddBackslash(folder);
  for (const std::string& name : ListFiles(folder, mask, "NAME")) {
    std::string path = Existing(with_separator + name);
    os::SetReadOnly(path, false);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      throw std::runtime_error("EraseFilesEx failed.  Path=" + with_separator + " File=" + name +
                               " Error=" + std::to_string(errno));
    }
  }
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask, std::string_view sort_key) {
  const bool by_name = UpperText(sort_key) == "NAME";
  std::string base = NativePath(AddBackslash(folder));
  std::vector<std::pair<std::string, std::string>> keyed;  // sort key, entry
  int counted = 0;
  for (const std::string& name : os::ListMatching(folder, mask)) {
    std::string entry = name;
    if (!by_name) {
      auto stat = os::StatPath(os::ResolveNoCase(base + name));
      if (!stat) continue;  // vanished while listing
      entry = AgeStamp(stat->modified) + ";" + name;
    }
    keyed.emplace_back(UpperText(entry), std::move(entry));
    // A large folder must not hold the processor.
    if (++counted % 6 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> entries;
  entries.reserve(keyed.size());
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
  return entries;
}

bool RenameFileOK(std::string_view old_name, std::string_view new_name) { return Moved(old_name, new_name, false); }

void RenameOrRaise(std::string_view old_name, std::string_view new_name) {
  if (!RenameFileOK(old_name, new_name)) {
    throw std::runtime_error("Unable to rename " + std::string(old_name) + " to " + std::string(new_name));
  }
}

void RenameFiles(std::string_view folder, std::string_view old_base, std::string_view new_base) {
  std::vector<std::string> names = os::ListMatching(folder, std::string(old_base) + ".*");
  if (names.empty()) throw std::runtime_error("RenameFiles: No files that have name of " + std::string(old_base));
  std::string base = AddBackslash(folder);
  for (const std::string& name : names) {
    std::string ext = GetExt3(name);
    RenameOrRaise(base + name, base + std::string(new_base) + (ext.empty() ? "" : "." + ext));
  }
}

bool MoveFileReplace(std::string_view source, std::string_view target) { return Moved(source, target, true); }

bool ForceDir(std::string_view folder) {
  std::string name = NativePath(TrimRightText(folder));
  if (name.empty()) return true;
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return true;
  std::filesystem::create_directories(name, ec);
  return std::filesystem::is_directory(name, ec);
}

void ForceDirOrRaise(std::string_view folder) {
  if (TrimText(folder).empty()) return;
  if (!ForceDir(TrimText(folder))) throw std::runtime_error("Unable to create directory: " + std::string(folder));
}

bool IsReadOnlyFile(std::string_view file) {
  auto stat = os::StatPath(Existing(file));
  return stat && stat->read_only;
}

bool ClearReadOnly(std::string_view file) { return os::SetReadOnly(Existing(file), false); }

int64_t FileSizeByName(std::string_view file) {
  auto stat = os::StatPath(Existing(file));
  return stat && stat->regular ? static_cast<int64_t>(stat->size) : 0;
}

void WriteTimeStampFile(std::string_view file) { WriteTextFile(file, DateTimeText(Now())); }

void WriteTextFile(std::string_view file, std::string_view text) {
  try {
    os::WriteFileAtomic(NativePath(file), std::string(text) + "\r\n");
  } catch (const std::exception&) {
    // Stamp and marker files are best effort by design.
  }
}

void SaveTextFileSafe(std::string_view file, std::string_view text) { os::WriteFileAtomic(NativePath(file), text); }

std::string ReadTextFileJoined(std::string_view file) {
  std::string text;
  ForEachLine(file, [&](std::string_view line) {
    text += line;
    return true;
  });
  return text;
}

std::string ReadTextFileLines(std::string_view file) {
  std::string text;
  ForEachLine(file, [&](std::string_view line) {
    text += line;
    text += "\r\n";
    return true;
  });
  return text;
}

std::string ReadFirstLine(std::string_view file) {
  std::string first;
  ForEachLine(file, [&](std::string_view line) {
    first = line;
    return false;
  });
  return first;
}

void TrimLogFile(std::string_view file, int64_t limit) {
  try {
    std::string path = Existing(file);
    auto stat = os::StatPath(path);
    if (!stat || !stat->regular || limit < 0 || stat->size <= static_cast<uint64_t>(limit)) return;
    size_t keep = static_cast<size_t>(limit / 2);
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return;
    std::string tail(keep, '\0');
    size_t got = 0;
    off_t offset = static_cast<off_t>(stat->size - keep);
    while (got < keep) {
      ssize_t n = ::pread(fd.get(), tail.data() + got, keep - got, offset + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      got += static_cast<size_t>(n);
    }
    os::WriteFileAtomic(path, tail);
  } catch (const std::exception&) {
    // A log that cannot be trimmed simply grows; the writer goes on.
  }
}

}  // namespace dk6
