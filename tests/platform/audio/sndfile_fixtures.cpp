#include "tests/platform/audio/sndfile_fixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace dk6::audio::testing {
namespace {

struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};

SF_VIRTUAL_IO* MemoryIo() {
  static SF_VIRTUAL_IO io = {
      [](void* self) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes.size()); },
      [](sf_count_t offset, int whence, void* self) {
        auto* f = static_cast<MemoryFile*>(self);
        const auto size = static_cast<sf_count_t>(f->bytes.size());
        const sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? size : 0;
        f->pos = base + offset;
        return f->pos;
      },
      [](void* to, sf_count_t count, void* self) {
        auto* f = static_cast<MemoryFile*>(self);
        const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(f->bytes.size()) - f->pos, 0, count);
        std::memcpy(to, f->bytes.data() + f->pos, static_cast<size_t>(n));
        f->pos += n;
        return n;
      },
      [](const void* from, sf_count_t count, void* self) {
        auto* f = static_cast<MemoryFile*>(self);
        const auto end = static_cast<size_t>(f->pos + count);
        if (end > f->bytes.size()) f->bytes.resize(end);
        std::memcpy(f->bytes.data() + f->pos, from, static_cast<size_t>(count));
        f->pos += count;
        return count;
      },
      [](void* self) { return static_cast<MemoryFile*>(self)->pos; },
  };
  return &io;
}

std::vector<uint8_t> Write(int sf_format, uint32_t rate, uint16_t channels, std::span<const int16_t> interleaved) {
  MemoryFile file;
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = channels;
  info.format = sf_format;
  SNDFILE* sndfile = sf_open_virtual(MemoryIo(), SFM_WRITE, &info, &file);
  if (sndfile == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  sf_writef_short(sndfile, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
  sf_close(sndfile);
  return file.bytes;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

void PutU16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

EncodedAudio WriteWav(int sf_format, uint32_t rate, uint16_t channels, std::span<const int16_t> interleaved) {
  EncodedAudio out;
  out.file = Write(sf_format, rate, channels, interleaved);
  const std::vector<uint8_t>& file = out.file;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = U32(file, at + 4);
    if (std::memcmp(&file[at], "fmt ", 4) == 0) {
      out.format.tag = U16(file, at + 8);
      out.format.channels = U16(file, at + 10);
      out.format.rate = U32(file, at + 12);
      out.format.avg_bytes = U32(file, at + 16);
      out.format.block_align = U16(file, at + 20);
      out.format.bits = U16(file, at + 22);
      if (size >= 18) {
        const auto extra = file.begin() + static_cast<long>(at) + 26;
        out.format.extra.assign(extra, extra + U16(file, at + 24));
      }
    } else if (std::memcmp(&file[at], "data", 4) == 0) {
      out.data.assign(file.begin() + static_cast<long>(at) + 8, file.begin() + static_cast<long>(at) + 8 + size);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

EncodedAudio WriteMp3Wav(uint32_t rate, uint16_t channels, std::span<const int16_t> interleaved) {
  EncodedAudio out;
  out.data = Write(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, rate, channels, interleaved);
  out.format.tag = 85;
  out.format.channels = channels;
  out.format.rate = rate;
  out.format.avg_bytes = 4000;
  out.format.block_align = 1;
  out.format.bits = 0;
  // MPEGLAYER3WAVEFORMAT: id, flags (two words), block size, frames per
  // block, codec delay.
  for (const int word : {1, 2, 0, 0, 1, 0}) PutU16(out.format.extra, static_cast<uint16_t>(word));
  return out;
}

std::vector<int16_t> ReadWithSndfile(std::span<const uint8_t> file) {
  MemoryFile memory;
  memory.bytes.assign(file.begin(), file.end());
  SF_INFO info{};
  SNDFILE* sndfile = sf_open_virtual(MemoryIo(), SFM_READ, &info, &memory);
  if (sndfile == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  std::vector<int16_t> out(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_short(sndfile, out.data(), info.frames);
  out.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0) * info.channels));
  sf_close(sndfile);
  return out;
}

std::vector<uint8_t> WriteVox(uint32_t rate, std::span<const int16_t> samples) {
  return Write(SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, rate, 1, samples);
}

std::vector<int16_t> ReadVox(uint32_t rate, std::span<const uint8_t> bytes) {
  MemoryFile file;
  file.bytes.assign(bytes.begin(), bytes.end());
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 1;
  info.format = SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM;
  SNDFILE* sndfile = sf_open_virtual(MemoryIo(), SFM_READ, &info, &file);
  if (sndfile == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  std::vector<int16_t> out(bytes.size() * 2);
  const sf_count_t got = sf_readf_short(sndfile, out.data(), static_cast<sf_count_t>(out.size()));
  out.resize(static_cast<size_t>(std::max<sf_count_t>(0, got)));
  sf_close(sndfile);
  return out;
}

}  // namespace dk6::audio::testing
