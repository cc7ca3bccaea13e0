#include "platform/sip/file_player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dk6::sip {
namespace {

constexpr size_t kReadChunk = 8000;  // one second of audio per read

}  // namespace

int FilePlayer::Open(const std::string& path, int64_t offset) {
  Close();
  // O_NONBLOCK: opening a FIFO must not hang the stack thread before the
  // check below refuses it; it changes nothing for a regular file.
  fd_.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd_.valid()) return errno;
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
    fd_.Reset(-1);
    return error;
  }
  read_position_ = std::max<int64_t>(offset, 0);
  sent_ = 0;
  buffer_.clear();
  buffered_from_ = 0;
  Refill();
  return 0;
}

bool FilePlayer::Refill() {
  buffer_.resize(kReadChunk);
  for (;;) {
    const ssize_t got = ::pread(fd_.get(), buffer_.data(), buffer_.size(), static_cast<off_t>(read_position_));
    if (got < 0 && errno == EINTR) continue;
    buffer_.resize(got > 0 ? static_cast<size_t>(got) : 0);
    buffered_from_ = 0;
    read_position_ += static_cast<int64_t>(buffer_.size());
    return !buffer_.empty();
  }
}

size_t FilePlayer::NextFrame(uint8_t* frame, size_t frame_size) {
  size_t filled = 0;
  while (fd_.valid() && filled < frame_size) {
    if (buffered_from_ >= buffer_.size() && !Refill()) break;
    const size_t take = std::min(frame_size - filled, buffer_.size() - buffered_from_);
    std::memcpy(frame + filled, buffer_.data() + buffered_from_, take);
    buffered_from_ += take;
    filled += take;
  }
  std::memset(frame + filled, 0xFF, frame_size - filled);
  sent_ += static_cast<int64_t>(filled);
  return filled;
}

int64_t FilePlayer::Close() {
  fd_.Reset(-1);
  buffer_.clear();
  buffered_from_ = 0;
  return sent_;
}

}  // namespace dk6::sip
