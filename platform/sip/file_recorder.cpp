#include "platform/sip/file_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace dk6::sip {
namespace {

constexpr size_t kFlushBytes = 8000;  // a second of audio

}  // namespace

int FileRecorder::Open(const std::string& path, int64_t offset) {
  Close();
  // O_NONBLOCK: opening a FIFO must not hang the stack thread before the
  // check below refuses it; it changes nothing for a regular file.
  fd_.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!fd_.valid()) return errno;
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
    fd_.Reset(-1);
    return error;
  }
  const int64_t size = st.st_size;
  start_ = offset < 0 || offset > size ? size : offset;
  pending_.clear();
  pending_at_ = start_;
  position_ = high_ = start_;
  synced_ = false;
  return 0;
}

int FileRecorder::WriteAt(int64_t position, const uint8_t* data, size_t count) {
  const int64_t pending_end = pending_at_ + static_cast<int64_t>(pending_.size());
  if (pending_.empty() || position < pending_at_ || position > pending_end) {
    if (const int error = Flush()) return error;
    pending_at_ = position;
  }
  const size_t offset = static_cast<size_t>(position - pending_at_);
  if (offset + count > pending_.size()) pending_.resize(offset + count);
  std::copy(data, data + count, pending_.begin() + static_cast<std::ptrdiff_t>(offset));
  high_ = std::max(high_, position + static_cast<int64_t>(count));
  return pending_.size() >= kFlushBytes ? Flush() : 0;
}

int FileRecorder::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::pwrite(fd_.get(), pending_.data() + done, pending_.size() - done,
                               static_cast<off_t>(pending_at_) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  pending_at_ += static_cast<int64_t>(pending_.size());
  pending_.clear();
  return 0;
}

int FileRecorder::FillAt(int64_t position, size_t count) {
  const std::vector<uint8_t> silence(count, 0xFF);
  return WriteAt(position, silence.data(), count);
}

int FileRecorder::Write(uint32_t ssrc, uint32_t timestamp, const uint8_t* samples, size_t count) {
  if (!fd_.valid() || count == 0) return 0;
  const int32_t delta = static_cast<int32_t>(timestamp - next_timestamp_);
  int64_t at = position_;
  if (synced_ && ssrc == ssrc_) {
    if (delta > 0 && static_cast<uint32_t>(delta) <= kMaxGapSamples) {
      if (const int error = FillAt(position_, static_cast<size_t>(delta))) return error;
      at = position_ + delta;
    } else if (delta < 0 && -static_cast<int64_t>(delta) <= kMaxGapSamples) {
      at = position_ + delta;  // a late packet goes back into its place...
      if (at < start_) {       // ...but nothing before the recording's start
        const int64_t before = start_ - at;
        if (before >= static_cast<int64_t>(count)) return 0;
        samples += before;
        count -= static_cast<size_t>(before);
        timestamp += static_cast<uint32_t>(before);
        at = start_;
      }
    }
  }
  if (const int error = WriteAt(at, samples, count)) return error;
  const int64_t end = at + static_cast<int64_t>(count);
  if (end >= position_) {
    position_ = end;
    next_timestamp_ = timestamp + static_cast<uint32_t>(count);
  }
  synced_ = true;
  ssrc_ = ssrc;
  return 0;
}

int FileRecorder::Close() {
  if (!fd_.valid()) return 0;
  const int flushed = Flush();
  pending_.clear();
  const int closed = fd_.Close();
  return flushed ? flushed : closed;
}

}  // namespace dk6::sip
