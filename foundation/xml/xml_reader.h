// foundation/xml readers: each one searches a text for the first "<tag>" and
// the first "</tag>" (case-sensitive) and converts what stands between them.
// A reader searches its whole text every time, so a caller reading many
// values passes the smallest enclosing element text it has (see
// XmlParseElement in xml_parser.h). See xml_writer.h for what the folder owns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

// The raw text between the first "<tag>" and the first "</tag>" of the text;
// empty when either is missing or the closing tag comes first. The result
// views into `text` and is valid only as long as that text is.
std::string_view XmlTagText(std::string_view tag, std::string_view text);

// XmlTagText with the five entities turned back (so "&amp;lt;" reads as
// "&lt;"); the default when the element is missing or empty.
std::string XmlReadStr(std::string_view tag, std::string_view text, std::string_view default_value);

// The integer of XmlTagText (leading blanks, sign, "$" hex; 32 bits); the
// default when the element is missing, empty or not a number text.
int32_t XmlReadInt(std::string_view tag, std::string_view text, int32_t default_value);

// The float of XmlTagText ("." as separator); the default when the element is
// missing, empty or not a number text.
double XmlReadFloat(std::string_view tag, std::string_view text, double default_value);

// XmlStrToBool of XmlTagText; the default when the element is missing or empty.
bool XmlReadBool(std::string_view tag, std::string_view text, bool default_value);

// True when the text, trimmed of bytes 0..32 and upper-cased, is "Y", "YES"
// or "TRUE"; false for anything else (so "1" is false).
bool XmlStrToBool(std::string_view text);

// The integer of the text; 0 when it is not a number text.
int32_t XmlStrToInt(std::string_view text);

}  // namespace dk6
