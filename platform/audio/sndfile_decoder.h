// Decoding of the WAV codecs that only libsndfile reads here: MS ADPCM,
// IMA ADPCM, G.721 and MP3.
//
// libsndfile pulls its input from a file, so it is given a virtual WAV file:
// a header made from the source format, followed by the bytes pushed so far.
// It is only asked for samples whose codec block has fully arrived, and the
// bytes it has read are let go, so memory stays flat however long the
// stream. MP3 is the exception: its decoder probes the end of the file and
// takes any short read for the end of the stream, so an MP3 stream is held
// whole and decoded when it ends.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/audio/sample_codec.h"
#include "platform/audio/wave_format.h"

namespace dk6::audio {

// True when libsndfile opens a file of `format` (tags 2, 17, 64).
bool SndfileAccepts(const WaveFormat& format);

// As MakeSndfileDecoder, with libsndfile reopened after every
// `segment_blocks` codec blocks instead of after about 2 GB.
std::unique_ptr<SampleDecoder> MakeSndfileDecoder(const WaveFormat& format, size_t segment_blocks);

}  // namespace dk6::audio
