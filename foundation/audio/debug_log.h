// An optional log of conversions and intake steps for troubleshooting.
// It is switched on by creating the file (an empty "Debug.log" in the home
// folder) and off by removing it; nothing else ever creates it.
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// The log file: "Debug.log" in the home folder.
std::string DebugLogPath();

// Appends "MM/DD/YYYY hh:mm:ss | " + text, or the text alone when it
// contains "-----" (separator lines), and CR LF, when the log file exists.
// Raises std::system_error when the existing file cannot be written.
void WriteDebugLog(std::string_view text);

}  // namespace dk6
