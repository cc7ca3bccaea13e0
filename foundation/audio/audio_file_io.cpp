#include "foundation/audio/audio_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "foundation/util/paths.h"
#include "platform/os/path_resolver.h"

namespace dk6 {
namespace {

constexpr size_t kReadPiece = 64 * 1024;

std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  char text[32];
  std::snprintf(text, sizeof text, ".%x-%08x.tmp", counter.fetch_add(1), static_cast<unsigned>(random()));
  return text;
}

void SyncFolder(const std::string& folder) {
  os::UniqueFd fd{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

os::UniqueFd OpenAudioFile(std::string_view file, bool read_only) {
  const std::string path = os::ResolveNoCase(file);
  // Non-blocking only for the open itself, so that a FIFO cannot hang it.
  os::UniqueFd fd{::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK)};
  if (!fd.valid()) return fd;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return os::UniqueFd{};
  if (!S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    fd.Reset(-1);
    errno = error;
    return fd;
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return os::UniqueFd{};
  return fd;
}

int64_t ReadUpTo(int fd, void* buffer, size_t count) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, out + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t ReadAppend(int fd, uint64_t count, std::string& out) {
  uint64_t done = 0;
  while (done < count) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(count - done, kReadPiece));
    const size_t old_size = out.size();
    out.resize(old_size + piece);
    const int64_t got = ReadUpTo(fd, out.data() + old_size, piece);
    if (got < 0) {
      const int error = errno;
      out.resize(old_size);
      errno = error;
      return -1;
    }
    out.resize(old_size + static_cast<size_t>(got));
    done += static_cast<uint64_t>(got);
    if (static_cast<size_t>(got) < piece) break;
  }
  return static_cast<int64_t>(done);
}

bool WriteAll(int fd, const void* data, size_t count) {
  const auto* in = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(fd, in, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    in += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyExactly(int from, int to, uint64_t count, int& error) {
  char block[4096];
  while (count > 0) {
    const size_t want = count < sizeof block ? static_cast<size_t>(count) : sizeof block;
    const int64_t got = ReadUpTo(from, block, want);
    if (got != static_cast<int64_t>(want)) {
      error = got < 0 ? errno : 0;
      return false;
    }
    if (!WriteAll(to, block, want)) {
      error = errno;
      return false;
    }
    count -= want;
  }
  return true;
}

bool SeekTo(int fd, uint64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

bool SeekForward(int fd, uint64_t count) {
  return ::lseek(fd, static_cast<off_t>(count), SEEK_CUR) != static_cast<off_t>(-1);
}

int64_t SizeOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

TargetFile::~TargetFile() {
  if (!temp_.empty()) {
    fd_.Reset(-1);
    ::unlink(temp_.c_str());
  }
}

bool TargetFile::Create(std::string_view file) {
  target_ = os::ResolveNoCase(file);
  const std::string folder = GetPathFolder(target_);
  // Kept well below NAME_MAX whatever the target's name.
  std::string name = ".";
  name += GetPathFileName(target_).substr(0, 200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = PathJoin(folder, name + TempSuffix());
    fd_.Reset(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_.valid()) {
      temp_ = std::move(temp);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

int TargetFile::Commit() {
  if (::fsync(fd_.get()) != 0) return errno;
  if (const int error = fd_.Close()) return error;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  temp_.clear();
  SyncFolder(GetPathFolder(target_));
  return 0;
}

}  // namespace dk6
