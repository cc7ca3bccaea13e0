// Field readers for the text formats the system imports: "#"-closed key
// pairs of cross-reference tables, comma-, bar- and dash-separated lines with
// double-quote quoting, ":"-separated texts and key=value lines. Fields are
// counted from 0; a field the text does not have is empty. None raises.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

// The value of the key in a text of pairs key "=" value, each closed by "#"
// ('#A=1#B=22#' gives "22" for "B"): after "#" + key + "=" (case-sensitive,
// first match, the text surrounded by "#") up to the next "#".
std::string GetHashKeyValue(std::string_view key, std::string_view text);

// Field n of a comma-separated line: a double quote switches quoting on or
// off and is dropped; a comma outside quotes ends a field. Quotes are not
// doubled for escaping: two quoted parts side by side simply join.
std::string GetCSVField(std::string_view line, int n);
// The same with "|" or "-" as the separator.
std::string GetPipeField(std::string_view line, int n);
std::string GetDashField(std::string_view line, int n);

// Field n of a ":"-separated text, without quoting.
std::string GetColonField(std::string_view text, int n);

// The rest of the line after the first occurrence of the upper-cased key in
// the text (searched as the text stands), up to the next CR or LF; empty when
// the key is absent.
std::string GetKeyValue(std::string_view text, std::string_view key);

// SafeStrToInt of the trimmed GetKeyValue; 0 when it is no number.
int32_t GetKeyValueInt(std::string_view text, std::string_view key);

}  // namespace dk6
