// foundation/xml: the system's own small XML layer. Every XML text of the
// system (configuration file, job records inside WAV files, table rows,
// key maps) is written and read here. The XML is a plain tree of elements
// without attributes, declarations or comments; values are element texts,
// and only five named entities are known. Strings are 8-bit byte strings.
//
//   xml_writer.h  one element per line, by concatenation, plus XmlEscape
//   xml_reader.h  value readers that search a text for one tag
//   xml_parser.h  the tokenizer and the element parser that walks a tree
//
// Nothing here raises on bad input: writers cannot fail, readers fall back
// to the caller's default, the parser reports through a status text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

// The text with &, <, >, " and ' written as &amp; &lt; &gt; &quot; &apos;.
// The ampersand goes first so that the other entities are not escaped twice.
std::string XmlEscape(std::string_view text);

// "<tag>" + XmlEscape(value) + "</tag>" + CR LF. With skip_blank set, a value
// that is empty after trimming bytes 0..32 gives an empty text instead.
std::string XmlStrTag(std::string_view tag, std::string_view value, bool skip_blank = false);

// "<tag>" + decimal text + "</tag>" + CR LF.
std::string XmlIntTag(std::string_view tag, int64_t value);

// "<tag>" + the float's text (FloatToText: "." as separator, up to 15 significant
// digits) + "</tag>" + CR LF.
std::string XmlFloatTag(std::string_view tag, double value);

// "<tag>TRUE</tag> " + CR LF or "<tag>FALSE</tag>" + CR LF: only the true form
// has a blank before the line end, and saved files keep exactly that form.
std::string XmlBoolTag(std::string_view tag, bool flag);

}  // namespace dk6
