#include "platform/sip/caller_data.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

TEST(CallerDataTest, UriTextDropsSchemeParametersAndHeaders) {
  struct Case {
    const char* uri;
    const char* text;
  };
  for (const Case& c :
       {Case{"sip:1001@10.0.0.5", "1001@10.0.0.5"}, Case{"sip:1001@10.0.0.5;user=phone", "1001@10.0.0.5"},
        Case{"SIPS:dict@pbx.test:5061;transport=tls", "dict@pbx.test:5061"},
        Case{"<sip:200@host?subject=x>", "200@host"}, Case{"sip:host.only", "host.only"},
        Case{"tel:+4912345", "tel:+4912345"}, Case{"", ""}})
    EXPECT_EQ(UriText(c.uri), c.text) << c.uri;
}

}  // namespace
}  // namespace dk6::sip
