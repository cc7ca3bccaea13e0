// The outline check of the key-map file.
#include "foundation/global/commands_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6 {
namespace {

TEST(CheckCommandsXML, AcceptsCommandsWithAMatrixFirstAndNamesTheFaultOtherwise) {
  struct Case {
    const char* text;
    bool ok;
    const char* status;
  };
  const Case cases[] = {
      {"<COMMANDS><MATRIX></MATRIX></COMMANDS>", true, "OK"},
      {"<commands>\r\n <Matrix><TYPE>1</TYPE></Matrix>\r\n <MATRIX></MATRIX>\r\n</commands>\r\n", true, "OK"},
      {"<KEYS></KEYS>", false, "Missing COMMANDS Tag"},
      {"<COMMANDS><TYPE>1</TYPE><MATRIX></MATRIX></COMMANDS>", false, "Missing Tag"},
      // Parse errors give the parser's own status.
      {"<COMMANDS></COMMANDS>", false, "No Opening Tag"},
      {"<COMMANDS><MATRIX></COMMANDS>", false, "Un Matched Tags, Open:MATRIX Close:COMMANDS"},
      {"<COMMANDS><MATRIX></MATRIX>", false, "XML End Of File "},
      {"", false, "No Opening Tag"},
      {"<COMMANDS><MATRIX></MATRIX></COMMANDS", false, "XML End Of File "},
      {"<COMMANDS><MATRIX>x > y</MATRIX></COMMANDS>", false, "XML Right Before Left Error at 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string status = "stale";
    EXPECT_EQ(CheckCommandsXML(c.text, status), c.ok);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace dk6
