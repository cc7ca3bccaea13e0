#include "platform/sip/stun_server_address.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

TEST(StunServerAddressTest, HostAndPortAreReadWithTheDefaultPortAndBadTextIsRefused) {
  struct Case {
    const char* text;
    bool usable;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"stun.example.net", true, "stun.example.net", 3478},
      {" 192.0.2.10:3479 ", true, "192.0.2.10", 3479},
      {"192.0.2.10:65535", true, "192.0.2.10", 65535},
      {"[2001:db8::1]:5000", true, "2001:db8::1", 5000},
      {"[2001:db8::1]", true, "2001:db8::1", 3478},
      {"2001:db8::1", true, "2001:db8::1", 3478},
      {"", false, "", 0},
      {"   ", false, "", 0},
      {"stun.example.net:", false, "", 0},
      {":3478", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:34a", false, "", 0},
      {"host:-1", false, "", 0},
      {"[2001:db8::1", false, "", 0},
      {"[2001:db8::1]5000", false, "", 0},
      {"stun host", false, "", 0},
      {"user@host", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = ParseStunServer(c.text);
    ASSERT_EQ(address.has_value(), c.usable);
    if (!address) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

}  // namespace
}  // namespace dk6::sip
