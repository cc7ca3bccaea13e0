#include "platform/sip/sip_settings.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

TEST(SipSettingsTest, KnownKeysHaveDefaultsAndUnknownKeysAreKeptAsGiven) {
  SipSettings settings;
  EXPECT_EQ(settings.Get("gtsrv.sip.dtmf.method"), "2");
  EXPECT_EQ(settings.Get("gtsrv.sip.no.audio.duration"), "2000");
  EXPECT_EQ(settings.Get("gtsrv.net.port"), "");
  settings.Set("gtsrv.net.port", "8714");
  settings.Set("GTSRV.SIP.DTMF.METHOD", "0");
  EXPECT_EQ(settings.Get("gtsrv.net.port"), "8714");
  EXPECT_EQ(settings.Get("gtsrv.sip.dtmf.method"), "0");
  EXPECT_EQ(settings.DtmfMethod(), kDtmfInband);
}

TEST(SipSettingsTest, ChannelCountIsBoardsTimesSpansTimesChannels) {
  struct Case {
    const char *boards, *spans, *channels;
    int expected;
  };
  for (const Case& c : {Case{"1", "25", "4", 100}, Case{"1", "1", "4", 4}, Case{"2", "3", "4", 24},
                        Case{"1", "0", "4", 100}, Case{"x", "25", "4", 100}, Case{"100", "100", "1", 100}}) {
    SipSettings settings;
    settings.Set("gtsrv.sip.boardnum.per.server", c.boards);
    settings.Set("gtsrv.sip.spannum.per.board", c.spans);
    settings.Set("gtsrv.sip.channum.per.span", c.channels);
    EXPECT_EQ(settings.ChannelCount(), c.expected) << c.boards << " " << c.spans << " " << c.channels;
  }
}

TEST(SipSettingsTest, CodecPreferenceKeepsTheCarriedCodesInOrderThenAddsTheRest) {
  struct Case {
    const char* value;
    std::vector<int> expected;
  };
  for (const Case& c : {Case{"0,8,3", {0, 8, 3}}, Case{"8, 0 ,18", {8, 0, 3}}, Case{"18,98,100", {0, 8, 3}},
                        Case{"3,3,8", {3, 8, 0}}, Case{"", {0, 8, 3}}}) {
    SipSettings settings;
    settings.Set("gtsrv.sip.prefered.codec", c.value);
    EXPECT_EQ(settings.CodecPreference(), c.expected) << c.value;
  }
}

TEST(SipSettingsTest, RtpRangeStartsOnAnEvenPort) {
  SipSettings settings;
  settings.Set("gtsrv.sip.rtpstartrange", "17401");
  settings.Set("gtsrv.sip.rtpendrange", "17800");
  EXPECT_EQ(settings.RtpStart(), 17402);
  EXPECT_EQ(settings.RtpEnd(), 17800);
  settings.Set("gtsrv.sip.rtpstartrange", "0");
  EXPECT_EQ(settings.RtpStart(), 17400);
}

TEST(SipSettingsTest, EveryAccountWithRegisterOneIsRegisteredWhateverTheClientCount) {
  SipSettings settings;
  settings.Set("gtsrv.sip.reg.client.num", "2");
  const auto add = [&](int slot, const char* field, const char* value) {
    settings.Set("gtsrv.sip.reg" + std::to_string(slot) + "." + field, value);
  };
  add(1, "username", "1001");
  add(1, "domain", "pbx.test");
  add(1, "register", "1");
  add(3, "username", "1003");
  add(3, "domain", "pbx.test");
  add(3, "proxy", "127.0.0.1:5090");
  add(3, "authorization", "auth3");
  add(3, "password", "s3cret");
  add(3, "expire", "0");
  add(3, "register", "1");
  add(12, "username", "1012");
  add(12, "domain", "pbx.test");
  add(12, "register", "1");
  add(4, "username", "1004");
  add(4, "domain", "pbx.test");
  add(4, "register", "0");
  const auto accounts = settings.Registrations();
  ASSERT_EQ(accounts.size(), 3u);
  EXPECT_EQ(accounts[0].slot, 1);
  EXPECT_EQ(accounts[0].RegistrarUri(), "sip:pbx.test");
  EXPECT_EQ(accounts[0].DigestUser(), "1001");
  EXPECT_EQ(accounts[1].slot, 3);
  EXPECT_EQ(accounts[1].AddressOfRecord(), "sip:1003@pbx.test");
  EXPECT_EQ(accounts[1].RegistrarUri(), "sip:127.0.0.1:5090");
  EXPECT_EQ(accounts[1].DigestUser(), "auth3");
  EXPECT_EQ(accounts[1].password, "s3cret");
  EXPECT_EQ(accounts[1].expires, 3600u);
  EXPECT_EQ(accounts[2].slot, 12);
}

TEST(SipSettingsTest, PasswordsAreMaskedInLogs) {
  EXPECT_EQ(LoggedValue("gtsrv.sip.reg3.password", "s3cret"), "****");
  EXPECT_EQ(LoggedValue("GTSRV.SIP.REG3.PASSWORD", "s3cret"), "****");
  EXPECT_EQ(LoggedValue("gtsrv.sip.reg3.username", "1003"), "1003");
  EXPECT_EQ(LoggedValue("gtsrv.sip.password.policy", "x"), "x");
}

}  // namespace
}  // namespace dk6::sip
