// Fields of delimited one-line texts: request lines, file names built from
// parts, "^"-separated header lines. Every reader gives an empty text for a
// field the text does not have, and never reads outside the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

// The most fields GetDelimitedField reaches.
inline constexpr int kMaxDelimitedFields = 100;

// Field n (from 1) of the text split at the delimiter, taken from the text as
// given (not trimmed); two adjacent delimiters give an empty field. Empty when
// the right-trimmed text is empty, n is below 1 or above 100, or the text has
// fewer than n fields. Fields beyond the 100th cannot be reached: field 100 is
// the text between delimiter 99 and delimiter 100 (or the end), whatever
// follows.
std::string GetDelimitedField(std::string_view text, int n, char delimiter);

// Field n (from 0) of a "^"-separated text; empty when n is negative or the
// text has fewer fields. 'A^B^C' gives 'A', 'B', 'C' for n = 0, 1, 2.
std::string GetCaretField(std::string_view text, int n);

// The number of GetCaretField (SafeStrToInt grammar); 0 when not a number.
int32_t GetCaretFieldNum(std::string_view text, int n);

}  // namespace dk6
