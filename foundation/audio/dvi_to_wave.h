// Turns a bare DVI device file (the 972-byte header, then the audio) into a
// WAV file holding the same audio bytes.
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// The DVI header's audio format code of mu-law; any other code is taken as
// the device's 4-bit ADPCM, labelled with format tag 256.
inline constexpr int kDviAudioMuLaw = 2;

// Writes the WAV file (replacing one of that name) and sets message "OK";
// false with the reason in message. A file that does not begin with "DVI7"
// is refused: its audio does not start at the header's end.
bool ConvertDVIToWave(std::string_view dvi, std::string_view wav, std::string& message, int kind);

}  // namespace dk6
