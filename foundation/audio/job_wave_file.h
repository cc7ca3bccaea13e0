// Job WAV files: a RIFF WAVE file whose audio is followed, with no pad byte,
// by a "DXML" chunk holding the job record's DKXML text:
//
//   "RIFF", N + L + 46, "WAVEfmt ", 18, the 18-byte format, "data", N,
//   N audio bytes, "DXML", L, L text bytes
//
// Readers take any header that WavOpen accepts and expect the "DXML" chunk
// right after the audio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/audio/job_record.h"
#include "platform/audio/wave_format.h"

namespace dk6 {

// The DKXML text of a job WAV file; false with the reason in message. After
// a success the message is empty.
bool ReadWavJobXML(std::string_view file, std::string& text, std::string& message);

// Writes the "DXML" chunk (header and text) at the file's current position;
// false when a write fails or the text is too long for the chunk.
bool WriteDictalonXMLString(int fd, std::string_view text);

// Makes a job WAV file (replacing one of that name) from a headerless
// recording and the record. Of the format only the tag, the rate, the bits
// per sample and the channel count (0 taken as 1) are used; block align and
// bytes per second are computed from them. False with the reason in message;
// on success the message is left as it was.
bool Vox2DictalonWav(std::string_view raw, std::string_view wav, const JobRec& record, std::string& message,
                     const audio::WaveFormat& format);

// Copies the audio of a WAV file into a headerless file (replacing one of
// that name); seconds is the audio size divided by the bytes per second (by
// 4000 when the header gives 0). A file shorter than its "data" chunk gives
// the audio it holds. False with the reason in message; after a success the
// message is empty.
bool WavToVox(std::string_view wav, std::string_view raw, int32_t& seconds, std::string& message);

}  // namespace dk6
