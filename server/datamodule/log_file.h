// Appending one line to a size-capped log file.
//
// Several threads write the same files, so every file has its own lock: a
// line is never interleaved with another, and the trim (an atomic replace
// by the file's tail) never races an append.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

// Appends `stamp + ":" + text + CR LF` to the file, creating it when
// missing, after trimming it to its last cap/2 bytes when it is larger than
// cap. False when the line could not be written; never raises.
bool AppendLogLine(const std::string& path, int64_t cap, std::string_view stamp, std::string_view text);

}  // namespace dk6
