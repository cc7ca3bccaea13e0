#include "platform/sip/dtmf_info.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

TEST(DtmfInfoTest, BodiesOfBothContentTypesGiveTheKeyAndItsDuration) {
  struct Case {
    const char* type;
    const char* body;
    char key;  // 0: no key
    uint32_t duration;
  };
  for (const Case& c : {
           Case{"application/dtmf-relay", "Signal=5\r\nDuration=160\r\n", '5', 160},
           Case{"Application/DTMF-Relay", "signal = #\nduration= 250", '#', 250},
           Case{"application/dtmf-relay", "Signal=10\r\nDuration=100\r\n", '*', 100},
           Case{"application/dtmf-relay", "Signal=b\r\n", 'B', kDefaultInfoKeyMs},
           Case{"application/dtmf-relay", "Signal=5\r\nDuration=999999\r\n", '5', 10000},
           Case{"application/dtmf-relay;charset=x", "Signal=0", '0', kDefaultInfoKeyMs},
           Case{"application/dtmf", "7", '7', kDefaultInfoKeyMs},
           Case{"application/dtmf", "11\r\n", '#', kDefaultInfoKeyMs},
           Case{"application/dtmf-relay", "Signal=16\r\n", 0, 0},
           Case{"application/dtmf-relay", "Signal=E\r\n", 0, 0},
           Case{"application/dtmf-relay", "Duration=100\r\n", 0, 0},
           Case{"application/dtmf", "", 0, 0},
           Case{"text/plain", "Signal=5", 0, 0},
       }) {
    const auto key = ParseDtmfInfo(c.type, c.body);
    if (!c.key) {
      EXPECT_FALSE(key) << c.type << " " << c.body;
      continue;
    }
    ASSERT_TRUE(key) << c.type << " " << c.body;
    EXPECT_EQ(key->key, c.key) << c.body;
    EXPECT_EQ(key->duration_ms, c.duration) << c.body;
  }
}

TEST(DtmfInfoTest, TheBodyWeSendReadsBack) {
  const auto key = ParseDtmfInfo("application/dtmf-relay", DtmfRelayBody('*', 120));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key, '*');
  EXPECT_EQ(key->duration_ms, 120u);
}

}  // namespace
}  // namespace dk6::sip
