#include "platform/audio/conversion_stream.h"

#include <algorithm>

#include "platform/audio/format_support.h"
#include "platform/audio/resampler.h"
#include "platform/audio/sample_codec.h"

namespace dk6::audio {
namespace {

// Source bytes are decoded in slices of this size, which bounds the scratch
// buffers whatever the caller hands in at once.
constexpr size_t kSlice = 1 << 16;

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
  return a.tag == b.tag && a.channels == b.channels && a.rate == b.rate && a.bits == b.bits &&
         a.block_align == b.block_align && a.extra == b.extra;
}

// Identical formats are copied, so nothing is lost to a decode and re-encode.
class CopyStream final : public ConversionStream {
 public:
  size_t OutputSizeFor(size_t src_bytes) const override { return src_bytes; }

  size_t Convert(std::span<const uint8_t> src, std::vector<uint8_t>& dst) override {
    dst.insert(dst.end(), src.begin(), src.end());
    return src.size();
  }

  size_t Finish(std::vector<uint8_t>&) override { return 0; }
};

class CodecStream final : public ConversionStream {
 public:
  CodecStream(std::unique_ptr<SampleDecoder> decoder, std::unique_ptr<SampleEncoder> encoder, uint32_t target_rate,
              std::unique_ptr<Resampler> resampler)
      : decoder_(std::move(decoder)),
        encoder_(std::move(encoder)),
        target_rate_(target_rate),
        resampler_(std::move(resampler)),
        resampler_rate_(decoder_->Rate()) {}

  size_t OutputSizeFor(size_t src_bytes) const override {
    const size_t rest = src_bytes % kSlice;
    return src_bytes / kSlice * SliceBound(kSlice) + (rest > 0 ? SliceBound(rest) : 0);
  }

  size_t Convert(std::span<const uint8_t> src, std::vector<uint8_t>& dst) override {
    if (finished_) return 0;
    const size_t before = dst.size();
    while (!src.empty()) {
      const std::span<const uint8_t> slice = src.first(std::min(src.size(), kSlice));
      src = src.subspan(slice.size());
      decoded_.clear();
      decoder_->Decode(slice, decoded_);
      Process(dst);
    }
    return dst.size() - before;
  }

  size_t Finish(std::vector<uint8_t>& dst) override {
    if (finished_) return 0;
    finished_ = true;
    const size_t before = dst.size();
    decoded_.clear();
    decoder_->Finish(decoded_);
    Process(dst);
    if (resampler_ != nullptr) {
      resampled_.clear();
      resampler_->Flush(resampled_);
      encoder_->Encode(resampled_, dst);
    }
    encoder_->Finish(dst);
    return dst.size() - before;
  }

 private:
  size_t SliceBound(size_t src_bytes) const {
    const size_t channels = decoder_->Channels();
    size_t frames = (decoder_->MaxSamplesFor(src_bytes) + channels - 1) / channels;
    if (resampler_ != nullptr) frames = resampler_->MaxOutputFor(frames);
    return encoder_->MaxBytesFor(frames);
  }

  // decoded_ -> mono -> target rate -> dst.
  void Process(std::vector<uint8_t>& dst) {
    if (decoded_.empty()) return;
    std::span<const int16_t> mono = decoded_;
    const size_t channels = decoder_->Channels();
    if (channels > 1) {
      mixed_.resize(decoded_.size() / channels);
      for (size_t frame = 0; frame < mixed_.size(); ++frame) {
        int64_t sum = 0;
        for (size_t c = 0; c < channels; ++c) sum += decoded_[frame * channels + c];
        mixed_[frame] = static_cast<int16_t>(sum / static_cast<int64_t>(channels));
      }
      mono = mixed_;
    }
    if (!SetUpResampler()) return;
    if (resampler_ != nullptr) {
      resampled_.clear();
      resampler_->Process(mono, resampled_);
      mono = resampled_;
    }
    encoder_->Encode(mono, dst);
  }

  // A decoder may learn its true rate from the stream itself (MP3), before
  // it has produced any samples.
  bool SetUpResampler() {
    const uint32_t rate = decoder_->Rate();
    if (rate == resampler_rate_) return rate == target_rate_ || resampler_ != nullptr;
    resampler_rate_ = rate;
    resampler_ = rate == target_rate_ ? nullptr : Resampler::Create(rate, target_rate_);
    return rate == target_rate_ || resampler_ != nullptr;
  }

  std::unique_ptr<SampleDecoder> decoder_;
  std::unique_ptr<SampleEncoder> encoder_;
  uint32_t target_rate_;
  std::unique_ptr<Resampler> resampler_;
  uint32_t resampler_rate_;
  bool finished_ = false;
  std::vector<int16_t> decoded_;
  std::vector<int16_t> mixed_;
  std::vector<int16_t> resampled_;
};

}  // namespace

int ConversionStream::Open(const WaveFormat& src, const WaveFormat& dst, std::unique_ptr<ConversionStream>* out) {
  if (const int code = CheckSourceFormat(src); code != kConvOk) return code;
  if (const int code = CheckTargetFormat(dst); code != kConvOk) return code;
  if (SameFormat(src, dst)) {
    *out = std::make_unique<CopyStream>();
    return kConvOk;
  }
  std::unique_ptr<SampleDecoder> decoder = MakeDecoder(src);
  std::unique_ptr<SampleEncoder> encoder = MakeEncoder(dst);
  if (decoder == nullptr || encoder == nullptr) return kConvBadParameter;
  std::unique_ptr<Resampler> resampler;
  if (decoder->Rate() != dst.rate) {
    resampler = Resampler::Create(decoder->Rate(), dst.rate);
    if (resampler == nullptr) return kConvBadParameter;
  }
  *out = std::make_unique<CodecStream>(std::move(decoder), std::move(encoder), dst.rate, std::move(resampler));
  return kConvOk;
}

}  // namespace dk6::audio
