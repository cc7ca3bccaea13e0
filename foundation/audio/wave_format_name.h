// Display names of wave format codes, as the logs and the console show them.
#pragma once

#include <string>

namespace dk6 {

// The system's name of a format code; 4097 is its own code for 16-bit PCM.
// Codes without a name give "Unknown Wave Format (<code>)".
std::string WaveFormatName(int code);

}  // namespace dk6
