#include "platform/audio/sndfile_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dk6::audio {
namespace {

// libsndfile reads G.72x in blocks of 120 samples, whatever the file says.
constexpr size_t kG721ReadBytes = 60;
constexpr size_t kG721ReadFrames = 120;

// libsndfile keeps frame counts in 32 bits for some codecs, so a segment
// never claims more than this many bytes or frames.
constexpr size_t kSegmentLimit = 0x7FFF0000;

// The standard MS ADPCM predictor pairs, which libsndfile requires.
constexpr int16_t kMsAdpcmCoefficients[7][2] = {{256, 0},   {512, -256}, {0, 0},     {192, 64},
                                                {240, 0},   {460, -208}, {392, -232}};

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// What libsndfile consumes per read: bytes of input and frames of output.
struct ReadUnit {
  size_t bytes;
  size_t frames;
};

// {0, 0} when a block cannot even hold its header.
ReadUnit UnitOf(const WaveFormat& f) {
  switch (f.tag) {
    case kTagMsAdpcm:
      if (f.block_align < 7u * f.channels) return {0, 0};
      return {f.block_align, 2u * (f.block_align - 6u * f.channels) / f.channels};
    case kTagImaAdpcm:
      if (f.block_align < 4u * f.channels) return {0, 0};
      return {f.block_align, (f.block_align - 4u * f.channels) * 2u / f.channels + 1u};
    default:
      return {kG721ReadBytes, kG721ReadFrames};
  }
}

// The frames a final block cut short after `bytes` still holds.
size_t ValidFrames(const WaveFormat& f, size_t bytes) {
  const size_t ch = f.channels;
  switch (f.tag) {
    case kTagMsAdpcm:
      return bytes < 7 * ch ? 0 : 2 + (bytes - 7 * ch) * 2 / ch;
    case kTagImaAdpcm:
      return bytes < 4 * ch ? 0 : 1 + (bytes - 4 * ch) / (4 * ch) * 8;
    default:
      return bytes * 2;
  }
}

// The format's extra bytes as libsndfile wants them; sample counts follow
// from the block size rather than from what the source claims.
std::string ExtraFor(const WaveFormat& f, const ReadUnit& unit) {
  std::vector<uint8_t> extra;
  switch (f.tag) {
    case kTagMsAdpcm:
      PutU16(extra, static_cast<uint32_t>(unit.frames));
      PutU16(extra, 7);
      for (const auto& pair : kMsAdpcmCoefficients) {
        PutU16(extra, static_cast<uint16_t>(pair[0]));
        PutU16(extra, static_cast<uint16_t>(pair[1]));
      }
      break;
    case kTagImaAdpcm:
      PutU16(extra, static_cast<uint32_t>(unit.frames));
      break;
    case kTagMp3:
      if (f.extra.size() == 12) return f.extra;
      PutU16(extra, 1);  // MPEGLAYER3_ID_MPEG
      PutU32(extra, 0);
      PutU16(extra, 0);
      PutU16(extra, 1);
      PutU16(extra, 0);
      break;
    default:
      PutU16(extra, 0);
      break;
  }
  return std::string(extra.begin(), extra.end());
}

std::vector<uint8_t> WavHeader(const WaveFormat& f, const std::string& extra, uint32_t data_bytes) {
  const auto fmt_bytes = static_cast<uint32_t>(18 + extra.size());
  std::vector<uint8_t> h;
  PutTag(h, "RIFF");
  PutU32(h, 4 + 8 + fmt_bytes + 8 + data_bytes);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  PutU32(h, fmt_bytes);
  PutU16(h, f.tag);
  PutU16(h, f.channels);
  PutU32(h, f.rate);
  PutU32(h, f.avg_bytes);
  PutU16(h, f.block_align);
  PutU16(h, f.bits);
  PutU16(h, static_cast<uint32_t>(extra.size()));
  h.insert(h.end(), extra.begin(), extra.end());
  PutTag(h, "data");
  PutU32(h, data_bytes);
  return h;
}

// A WAV file as libsndfile sees it: the header, then `claimed` data bytes of
// which only those in the window [window_start, window_start + size) exist.
// Reads outside the window come back short.
struct VirtualWav {
  std::vector<uint8_t> header;
  uint64_t claimed = 0;
  std::vector<uint8_t> window;
  uint64_t window_start = 0;
  sf_count_t pos = 0;

  sf_count_t Length() const { return static_cast<sf_count_t>(header.size() + claimed); }
  // The data offset libsndfile will read next.
  uint64_t DataPos() const {
    return pos > static_cast<sf_count_t>(header.size()) ? static_cast<uint64_t>(pos) - header.size() : 0;
  }

  sf_count_t Read(void* to, sf_count_t count) {
    auto* dst = static_cast<uint8_t*>(to);
    sf_count_t done = 0;
    if (pos < static_cast<sf_count_t>(header.size())) {
      const auto n = std::min<sf_count_t>(count, static_cast<sf_count_t>(header.size()) - pos);
      std::memcpy(dst, header.data() + pos, static_cast<size_t>(n));
      done = n;
      pos += n;
    }
    const uint64_t at = DataPos();
    if (done < count && at >= window_start && at < std::min<uint64_t>(claimed, window_start + window.size())) {
      const uint64_t end = std::min<uint64_t>(claimed, window_start + window.size());
      const auto n = static_cast<sf_count_t>(std::min<uint64_t>(static_cast<uint64_t>(count - done), end - at));
      std::memcpy(dst + done, window.data() + (at - window_start), static_cast<size_t>(n));
      done += n;
      pos += n;
    }
    return done;
  }

  sf_count_t Seek(sf_count_t offset, int whence) {
    const sf_count_t base = whence == SEEK_CUR ? pos : whence == SEEK_END ? Length() : 0;
    if (offset < -base) return -1;
    pos = base + offset;
    return pos;
  }

  static SF_VIRTUAL_IO* Io() {
    static SF_VIRTUAL_IO io = {
        [](void* self) { return static_cast<VirtualWav*>(self)->Length(); },
        [](sf_count_t offset, int whence, void* self) { return static_cast<VirtualWav*>(self)->Seek(offset, whence); },
        [](void* to, sf_count_t count, void* self) { return static_cast<VirtualWav*>(self)->Read(to, count); },
        [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
        [](void* self) { return static_cast<VirtualWav*>(self)->pos; },
    };
    return &io;
  }
};

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

SndfileHandle OpenVirtual(VirtualWav& file, SF_INFO& info) {
  file.pos = 0;
  info = SF_INFO{};
  return SndfileHandle(sf_open_virtual(VirtualWav::Io(), SFM_READ, &info, &file));
}

// Block codecs: libsndfile reads block k + 1 only when asked for samples
// beyond block k, so asking one block at a time, once its bytes are in,
// never lets it see a short read. Its open reads block 0, so opening also
// waits for one whole block.
class SndfileBlockDecoder final : public SampleDecoder {
 public:
  SndfileBlockDecoder(const WaveFormat& f, size_t segment_blocks)
      : format_(f), unit_(UnitOf(f)), segment_blocks_(std::max<size_t>(1, segment_blocks)) {
    file_.claimed = segment_blocks_ * unit_.bytes;
    const auto claimed = static_cast<uint32_t>(file_.claimed);
    file_.header = WavHeader(f, ExtraFor(f, unit_), claimed);
  }

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    if (failed_) return;
    file_.window.insert(file_.window.end(), src.begin(), src.end());
    while (NextBlockArrived()) {
      if (!ReadBlock(unit_.frames, out)) break;
    }
    LetGoOfReadBytes();
  }

  void Finish(std::vector<int16_t>& out) override {
    if (failed_) return;
    if (reads_ == segment_blocks_) NextSegment();
    const size_t tail = static_cast<size_t>(file_.window_start + file_.window.size() - reads_ * unit_.bytes);
    const size_t valid = std::min(ValidFrames(format_, tail), unit_.frames);
    if (tail == 0 || tail >= unit_.bytes || valid == 0) return;
    file_.window.resize(file_.window.size() + unit_.bytes - tail, 0);
    if (sndfile_ == nullptr && !Open()) return;
    const size_t base = out.size();
    if (ReadBlock(unit_.frames, out)) out.resize(std::min(out.size(), base + valid * format_.channels));
  }

  size_t MaxSamplesFor(size_t src_bytes) const override {
    return (src_bytes + unit_.bytes - 1) / unit_.bytes * unit_.frames * format_.channels;
  }
  uint16_t Channels() const override { return format_.channels; }
  uint32_t Rate() const override { return format_.rate; }

 private:
  // True when the block the next read needs is in the window, opening
  // libsndfile for it when a segment starts.
  bool NextBlockArrived() {
    if (reads_ == segment_blocks_) NextSegment();
    const uint64_t in_segment = file_.window_start + file_.window.size();
    if (in_segment < (reads_ + 1) * unit_.bytes) return false;
    return sndfile_ != nullptr || Open();
  }

  bool Open() {
    SF_INFO info;
    sndfile_ = OpenVirtual(file_, info);
    if (sndfile_ == nullptr || info.channels != format_.channels) {
      sndfile_.reset();
      failed_ = true;
      file_.window = {};
    }
    return !failed_;
  }

  bool ReadBlock(size_t frames, std::vector<int16_t>& out) {
    const size_t base = out.size();
    out.resize(base + frames * format_.channels);
    const sf_count_t got = sf_readf_short(sndfile_.get(), out.data() + base, static_cast<sf_count_t>(frames));
    out.resize(base + static_cast<size_t>(std::max<sf_count_t>(got, 0)) * format_.channels);
    ++reads_;
    if (got <= 0) failed_ = true;
    return !failed_;
  }

  // Data offsets are counted per segment; the bytes of the new segment
  // already in the window move to its front.
  void NextSegment() {
    sndfile_.reset();
    const uint64_t used = file_.claimed - file_.window_start;
    file_.window.erase(file_.window.begin(), file_.window.begin() + static_cast<std::ptrdiff_t>(used));
    file_.window_start = 0;
    reads_ = 0;
  }

  void LetGoOfReadBytes() {
    const uint64_t read_to = std::min<uint64_t>(file_.DataPos(), file_.window_start + file_.window.size());
    if (sndfile_ == nullptr || read_to <= file_.window_start) return;
    const auto drop = static_cast<size_t>(read_to - file_.window_start);
    if (drop < file_.window.size() / 2 && drop < (1u << 16)) return;  // erase in batches
    file_.window.erase(file_.window.begin(), file_.window.begin() + static_cast<std::ptrdiff_t>(drop));
    file_.window_start = read_to;
  }

  WaveFormat format_;
  ReadUnit unit_;
  size_t segment_blocks_;
  VirtualWav file_;
  SndfileHandle sndfile_;
  size_t reads_ = 0;  // blocks of this segment whose samples were taken
  bool failed_ = false;
};

class SndfileWholeDecoder final : public SampleDecoder {
 public:
  explicit SndfileWholeDecoder(const WaveFormat& f) : format_(f), channels_(f.channels), rate_(f.rate) {}

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>&) override {
    if (file_.window.size() + src.size() > kSegmentLimit) return;  // beyond what a WAV file can hold
    file_.window.insert(file_.window.end(), src.begin(), src.end());
  }

  void Finish(std::vector<int16_t>& out) override {
    if (file_.window.empty()) return;
    file_.claimed = file_.window.size();
    file_.header = WavHeader(format_, ExtraFor(format_, {}), static_cast<uint32_t>(file_.claimed));
    SF_INFO info;
    const SndfileHandle sndfile = OpenVirtual(file_, info);
    if (sndfile == nullptr || info.channels < 1 || info.samplerate < 1) return;
    channels_ = static_cast<uint16_t>(info.channels);
    rate_ = static_cast<uint32_t>(info.samplerate);
    constexpr size_t kFrames = 4096;
    for (;;) {
      const size_t base = out.size();
      out.resize(base + kFrames * channels_);
      const sf_count_t got = sf_readf_short(sndfile.get(), out.data() + base, kFrames);
      out.resize(base + static_cast<size_t>(std::max<sf_count_t>(got, 0)) * channels_);
      if (got <= 0) break;
    }
    file_.window = {};
  }

  size_t MaxSamplesFor(size_t) const override { return 0; }
  uint16_t Channels() const override { return channels_; }
  uint32_t Rate() const override { return rate_; }

 private:
  WaveFormat format_;
  VirtualWav file_;
  uint16_t channels_;
  uint32_t rate_;
};

size_t DefaultSegmentBlocks(const ReadUnit& unit) {
  return std::min(kSegmentLimit / unit.bytes, kSegmentLimit / unit.frames);
}

}  // namespace

bool SndfileAccepts(const WaveFormat& format) {
  const ReadUnit unit = UnitOf(format);
  if (unit.bytes == 0 || unit.frames == 0) return false;
  VirtualWav file;
  file.claimed = unit.bytes;
  file.header = WavHeader(format, ExtraFor(format, unit), static_cast<uint32_t>(unit.bytes));
  file.window.assign(unit.bytes, 0);
  SF_INFO info;
  return OpenVirtual(file, info) != nullptr && info.channels == format.channels;
}

std::unique_ptr<SampleDecoder> MakeSndfileDecoder(const WaveFormat& format, size_t segment_blocks) {
  if (format.tag == kTagMp3) return std::make_unique<SndfileWholeDecoder>(format);
  return std::make_unique<SndfileBlockDecoder>(format, segment_blocks);
}

std::unique_ptr<SampleDecoder> MakeSndfileDecoder(const WaveFormat& format) {
  return MakeSndfileDecoder(format, DefaultSegmentBlocks(UnitOf(format)));
}

}  // namespace dk6::audio
