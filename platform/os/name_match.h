// Windows-style file-name masks on a case-sensitive file system.
//
// Peers and stored settings spell file names and masks in any case, so every
// mask test and every name comparison of the system is case-insensitive
// (ASCII letters only; other bytes compare as they are).
#pragma once

#include <string_view>

namespace dk6::os {

// True when the two names are equal ignoring the case of a-z.
bool SameNameNoCase(std::string_view a, std::string_view b);

// True when the name matches the mask: "*" any run of characters, "?" exactly
// one character, any case. As on Windows, a trailing ".*" may match nothing,
// so it also matches names without a dot ("*.*" matches "README", "J*.*"
// matches "J12"), and a mask ending in a lone "." matches only names without
// a dot ("*." matches "README" but not "a.txt").
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace dk6::os
