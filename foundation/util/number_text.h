// Number <-> text conversions of the foundation.
//
// Every routine that turns outside text into a number goes through
// StrToIntDelphi or TextToFloat, so the accepted grammar is the same
// everywhere and never depends on the process locale: "." is always the
// decimal separator. None of these routines raises.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dk6 {

// The classic integer grammar: optional leading blanks, an optional sign,
// then decimal digits, or hex digits after "$", "0x" or "0X". Nothing may
// follow the digits. Decimal values must fit in 32 bits; hex values up to
// $FFFFFFFF wrap into the signed range. Empty result on any violation.
std::optional<int32_t> StrToIntDelphi(std::string_view text);

// A decimal or scientific float ("12.5", "-3", "1E20", "1.5e-6") with
// optional blanks around it. Empty result on anything else.
std::optional<double> TextToFloat(std::string_view text);

// Shortest text that reads back as the same double, with up to 15
// significant digits: "0.5", "123.456", "1E20", "1.5E-6".
std::string FloatToText(double value);

// Decimal text of the integer ("-" for negatives).
std::string IntToText(int64_t value);

// The integer of the right-trimmed text; 0 when empty or not a whole number.
int32_t TextToInt(std::string_view text);

// The integer of the text; 0 when it is not a number text.
int32_t SafeStrToInt(std::string_view text);

// The number re-written in canonical form ("007" gives "7"); the text
// unchanged when it is not a number text.
std::string NormalizeIntText(std::string_view text);

// The integer made of the characters before the first "." (the whole text
// when there is none); 0 for an empty text or when they are no number.
int32_t IntBeforeDot(std::string_view text);

// Fixed-point text with that many decimals, halves rounded away from zero.
// Decimals 255 means "as many as needed": trailing "0"s and then one
// trailing "." are dropped.
std::string FloatToStrDec(int decimals, double value);

// "Y" for true, "N" for false.
std::string BoolToYN(bool flag);

// The text left-padded with "0" to the width; unchanged when not shorter.
std::string ZeroPad(std::string_view text, int width);

// Every pair of hex digits becomes one byte (an odd last digit is ignored).
// Throws std::invalid_argument naming the pair when a pair is not hex.
std::string HexToText(std::string_view text);

}  // namespace dk6
