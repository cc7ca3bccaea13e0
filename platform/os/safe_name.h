// Outside text (IDs, subjects, patient keys, order numbers) that becomes part
// of a file name passes through SafeNamePart first, so that it can never
// reach another folder or produce a name the file system refuses.
#pragma once

#include <string>
#include <string_view>

namespace dk6::os {

// Maps every byte outside [A-Za-z0-9 _.-] (separators, control characters,
// reserved characters, bytes above 0x7F) to "_", and a result made only of
// dots ("." or "..") to as many "_". Sets *changed when the text was altered.
std::string SafeNamePart(std::string_view text, bool* changed = nullptr);

}  // namespace dk6::os
