// The one case-insensitive path resolver of the system.
//
// Every lookup of an existing file whose spelling we do not control (files
// dropped by peers, names the settings spell in another case) and every mask
// search goes through here; files we create use one canonical spelling.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dk6::os {

// The existing path whose components equal the given ones ignoring case,
// component by component (an exact match is preferred). From the first
// component without a match on, the spelling asked for is kept, so that a
// caller creating a file uses its own spelling inside the folders that exist
// (a path with no match at all comes back unchanged). Accepts "/" and "\" as
// separators and answers with "/".
std::string ResolveNoCase(std::string_view path);

struct MaskSearch {
  bool include_folders = false;  // folders are skipped unless asked for
};

// Names (as stored on disk, sorted by byte value) of the entries of the folder
// that match the mask. The folder itself is resolved case-insensitively.
// Hidden entries (leading ".") are never listed. Empty when the folder is
// missing or unreadable.
std::vector<std::string> ListMatching(std::string_view folder, std::string_view mask,
                                      MaskSearch options = {});

}  // namespace dk6::os
