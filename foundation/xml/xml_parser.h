// foundation/xml tokenizer and element parser. XmlParseElement splits the
// first complete element off a text; a document is walked by parsing the
// root, then parsing its inner text again and again, each time going on with
// the rest:
//
//   XmlElement root = XmlParseElement(document);
//   for (std::string_view rest = root.inner;;) {
//     XmlElement child = XmlParseElement(rest);
//     if (!child.ok()) break;        // "No Opening Tag" after the last child
//     ... XmlReadStr("DESC", child.inner, "") ...
//     rest = child.rest;
//   }
//
// The inner text and the rest are views into the caller's text, so the walk
// copies nothing and stays linear in the size of the document.
// See xml_writer.h for what the folder owns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dk6 {

// Runaway guard of XmlParseElement: tokens read after the root's opening tag.
// Far above any file the system writes (a full configuration holds about
// 100,000 tokens); it only stops a parse of garbage from running for ever.
inline constexpr size_t kXmlMaxTokens = 10000000;
// Open elements an element may nest, itself included.
inline constexpr size_t kXmlMaxDepth = 100;
// Characters of a tag name that are kept; the rest is cut off.
inline constexpr size_t kXmlMaxNameLength = 255;
// Characters allowed between "<" and ">".
inline constexpr size_t kXmlMaxTagLength = 256;

inline constexpr std::string_view kXmlOk = "OK";

enum class XmlTagCode {
  kOpen = 1,            // "<name>"
  kClose = 2,           // "</name>"
  kEmptyText = 3,       // the text is empty
  kEndOfText = 4,       // no further complete tag
  kRightBeforeLeft = 5, // a ">" came before the next "<"; position is on it
  kLeftInsideTag = 7,   // a "<" came before the ">"; position is on it
  kTagTooLong = 8,      // more than kXmlMaxTagLength characters between "<" and ">"
};

// Reads the next tag of `text` from `position` (1-based, updated). Element
// texts between tags are skipped unexamined. On kOpen and kClose, tag_start
// and tag_end are the 1-based positions of the "<" and the ">", position is
// just past the ">", and name is the text inside the brackets (without the
// "/" of a closing tag) cut to kXmlMaxNameLength and to name_limit, then
// trimmed of bytes 0..32 and upper-cased (a-z only). So tag names match
// without regard to case or to blanks inside the brackets, and attributes are
// not supported: they become part of the name, and "<A/>" is an opening tag
// named "A/". On the other codes name is cleared. Never reads past the text.
XmlTagCode XmlNextTag(size_t& position, std::string_view text, size_t& tag_start, size_t name_limit,
                      std::string& name, size_t& tag_end);

// The first complete element of a text. On success status is "OK", name is
// the element's (upper-cased) name, inner is everything between its opening
// ">" and its closing "<", and rest is everything after its closing ">".
// Otherwise status is an error text and name, inner and rest are empty.
//
// inner and rest view into the text passed in: they are valid only as long as
// that text lives unchanged. Keep the document itself alive while walking it.
struct XmlElement {
  std::string name;
  std::string_view inner;
  std::string_view rest;
  std::string status;

  bool ok() const { return status == kXmlOk; }
};

// Statuses other than "OK", with positions as 1-based scan positions:
//   "No Opening Tag"                                   the first tag is not an opening tag
//   "Un Matched Tags, Open:" + open + " Close:" + close
//   "XML End Of File "                                 the root never closes
//   "XML Right Before Left Error at " + position       a ">" in element text
//   "XML Left Before Right " + position                a "<" inside a tag
//   "XML Name To Long " + position                     too many characters in a tag
//   "XML Nesting Too Deep at " + position              more than kXmlMaxDepth levels
//   "Reading XML Data File. Max(" + cap + ") Records Reached:" + cap
//                                                      max_tokens tokens without the root closing
XmlElement XmlParseElement(std::string_view text, size_t max_tokens = kXmlMaxTokens);

}  // namespace dk6
