#include "foundation/global/commands_xml.h"

#include <exception>

#include "foundation/xml/xml_parser.h"

namespace dk6 {

bool CheckCommandsXML(std::string_view text, std::string& status) {
  try {
    const XmlElement root = XmlParseElement(text);
    status = root.status;
    if (!root.ok()) return false;
    if (root.name != "COMMANDS") {
      status = "Missing COMMANDS Tag";
      return false;
    }
    const XmlElement first = XmlParseElement(root.inner);
    status = first.status;
    if (!first.ok()) return false;
    if (first.name != "MATRIX") {
      status = "Missing Tag";
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    status = e.what();
    return false;
  } catch (...) {
    status = "CheckCommandsXML: unknown error";
    return false;
  }
}

}  // namespace dk6
