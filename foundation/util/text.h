// Text helpers of the foundation over 8-bit byte strings.
//
// No routine here looks at the process locale: upper-casing touches a-z only
// and "blank" means any byte from 0 to 32, so texts holding bytes above 0x7F
// (scrambled passwords, names from Windows peers) pass through unchanged.
// Positions that a routine returns count from 1; 0 means "not found".
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// The key of ScrambleString: 63 printable ASCII characters. Stored passwords
// are compared in scrambled form, so every program of the system and every
// workstation that sends scrambled passwords must use this very value.
inline constexpr char kScrambleKey[] = "GG8X[d?#{.wKX~F!%;yXa2=PklbLgvE4p9!Nm|ue[b=Wbc>hp|0A(=-D=$Vs5(K";
static_assert(sizeof(kScrambleKey) == 64, "the scramble key has 63 characters");

// The text with a-z turned into A-Z; every other byte unchanged.
std::string UpperText(std::string_view text);

// The text without bytes 0..32 at both ends.
std::string TrimText(std::string_view text);
std::string_view TrimView(std::string_view text);  // the same, as a view into the text

// The text without bytes 0..32 at the end.
std::string TrimRightText(std::string_view text);

// Position (from 1) of the trimmed, upper-cased part in the trimmed,
// upper-cased text, counted in the trimmed text; 0 when absent or when the
// trimmed part is empty.
int PosNoCase(std::string_view part, std::string_view text);

// Replaces every byte a of the text by b.
void ReplaceChar(std::string& text, char a, char b);

// Replaces every occurrence of old_text, ignoring the case of a-z, by
// new_text, scanning left to right; replaced text is not scanned again.
// An empty old_text changes nothing.
void ReplaceAllNoCase(std::string& text, std::string_view old_text, std::string_view new_text);

// Removes the char from the text by mode (any case): 'A' every occurrence,
// 'B' the leading and the trailing run, 'L' the leading run, 'R' the
// trailing run; any other mode gives the text unchanged. A text that is
// blank after right-trimming gives an empty result.
std::string StripChar(char mode, char c, std::string_view text);

// The digits between the first start char (when it is not the text's last
// byte) and the end char that follows them: ("J123.wav", 'J', '.') gives
// "123". Empty when a byte other than a digit or the end char comes first,
// or when the text ends before the end char. Case-sensitive.
std::string DigitsBetween(std::string_view text, char start, char end);

// The symmetric password scrambler: byte i (from 1) is XORed with the
// complement of key character (i mod 63) + 1. Applying it twice gives the
// input back; the result has the input's length and, for ASCII input, only
// bytes above 0x7F.
std::string ScrambleString(std::string_view text);

}  // namespace dk6
