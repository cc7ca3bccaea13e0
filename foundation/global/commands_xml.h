// The outline check of the key-map file (the keypad command tables in
// DB/FuncXref.xml): its first element must be COMMANDS, and the first element
// inside that must be MATRIX. Nothing further is read here; the channels
// build their command tables from the accepted text.
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// True with status "OK" for an acceptable outline. Otherwise false with the
// parser's status, "Missing COMMANDS Tag" or "Missing Tag". Never raises.
bool CheckCommandsXML(std::string_view text, std::string& status);

}  // namespace dk6
