#include "platform/sip/sip_nat_rewrite.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

using namespace std::string_literals;

constexpr char kLocal[] = "10.0.0.5:5060";
constexpr char kMapped[] = "203.0.113.7:41000";

// What libre writes, with the headers and body given.
std::string Request(const std::string& headers, const std::string& body = "") {
  return "REGISTER sip:pbx.test SIP/2.0\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

TEST(SipNatRewriteTest, OurViaAndContactNameTheMappedAddressAndNothingElseChanges) {
  struct Case {
    const char* name;
    std::string datagram;
    std::string expected;  // "" when nothing changes
  };
  const std::string sdp = "v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\nc=IN IP4 10.0.0.5\r\nm=audio 5060 RTP/AVP 0\r\n";
  const Case cases[] = {
      {"request: top Via and Contact",
       Request("Via: SIP/2.0/UDP 10.0.0.5:5060;branch=z9hG4bK1;rport\r\nContact: <sip:1001@10.0.0.5:5060>;expires=60\r\n"),
       Request("Via: SIP/2.0/UDP 203.0.113.7:41000;branch=z9hG4bK1;rport\r\n"
               "Contact: <sip:1001@203.0.113.7:41000>;expires=60\r\n")},
      {"response: the Via is the peer's, the Contact ours",
       "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 10.0.0.5:5060;branch=z9hG4bK2\r\nContact: <sip:dk6@10.0.0.5:5060>\r\n"
       "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp,
       "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 10.0.0.5:5060;branch=z9hG4bK2\r\nContact: <sip:dk6@203.0.113.7:41000>\r\n"
       "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp},
      {"only the top Via of a request",
       Request("Via: SIP/2.0/UDP 192.0.2.1:5060;branch=a\r\nVia: SIP/2.0/UDP 10.0.0.5:5060;branch=b\r\n"), ""},
      {"compact Contact without a user",
       Request("m: <sip:10.0.0.5:5060;transport=udp>\r\n"), Request("m: <sip:203.0.113.7:41000;transport=udp>\r\n")},
      {"a longer port or address is another one",
       Request("Via: SIP/2.0/UDP 10.0.0.5:50600;branch=c\r\nContact: <sip:1001@110.0.0.5:5060>\r\n"), ""},
      {"the local address elsewhere stays", Request("From: <sip:1001@10.0.0.5:5060>;tag=1\r\n", sdp), ""},
      {"no SIP text", "\x00\x01\x00\x00\x21\x12\xA4\x42 10.0.0.5:5060\r\n\r\n"s, ""},
      {"no end of the headers", "OPTIONS sip:x SIP/2.0\r\nContact: <sip:a@10.0.0.5:5060>\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rewritten = WithPublicAddress(c.datagram, kLocal, kMapped);
    EXPECT_EQ(rewritten.value_or(""), c.expected);
  }
}

TEST(SipNatRewriteTest, RequestsAreKnownByTheirCallId) {
  EXPECT_EQ(RequestCallId(Request("Call-ID: abc@host\r\n")), "abc@host");
  EXPECT_EQ(RequestCallId(Request("i:  xyz \r\n")), "xyz");
  EXPECT_EQ(RequestCallId("SIP/2.0 200 OK\r\nCall-ID: abc@host\r\n\r\n"), "");
  EXPECT_EQ(RequestCallId(Request("CSeq: 1 REGISTER\r\n")), "");
  EXPECT_EQ(RequestCallId("\x00\x01\x00\x00"s), "");
}

}  // namespace
}  // namespace dk6::sip
