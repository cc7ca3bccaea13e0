#include "platform/sip/control_log.h"

#include <gtest/gtest.h>

#include "platform/sip/libre_api.h"
#include "tests/support/temp_folder.h"

#define DEBUG_MODULE "test"
#define DEBUG_LEVEL 7
#include <re/re_dbg.h>

namespace dk6::sip {
namespace {

TEST(ControlLogTest, LinesUpToTheLevelAreWrittenWithLibresOwnWarnings) {
  dk6::testing::TempFolder temp;
  ControlLog log;
  log.Configure(temp / "GTSIP.log", kLogWarning);
  log.Write(kLogError, "an error");
  log.Write(kLogInfo, "an info");
  dbg_printf(DBG_WARNING, "a warning of libre %d\n", 42);
  dbg_printf(DBG_INFO, "an info of libre\n");
  const std::string text = dk6::testing::ReadText(temp / "GTSIP.log");
  EXPECT_NE(text.find(" an error\r\n"), std::string::npos);
  EXPECT_NE(text.find(" libre: a warning of libre 42\r\n"), std::string::npos);
  EXPECT_EQ(text.find("info"), std::string::npos);
  log.Configure(temp / "GTSIP.log", 0);  // off
  log.Write(kLogError, "not written");
  EXPECT_EQ(dk6::testing::ReadText(temp / "GTSIP.log"), text);
}

}  // namespace
}  // namespace dk6::sip
