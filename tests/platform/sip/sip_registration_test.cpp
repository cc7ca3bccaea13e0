// Registrations against SIPp acting as a registrar with digest authentication.
#include "tests/platform/sip/control_fixture.h"
#include "tests/platform/sip/sipp_runner.h"

namespace dk6::sip::testing {
namespace {

class RegistrationTest : public ControlTest {
 protected:
  void SetUp() override {
    if (!SippInstalled()) GTEST_SKIP() << "sipp (package sip-tester) is not installed";
  }
  // A registrar for user 1001 with the password s3cret.
  std::unique_ptr<SippProcess> StartRegistrar(uint16_t port) {
    auto sipp = std::make_unique<SippProcess>(
        std::vector<std::string>{"-sf",      ScenarioFolder() + "/uas_registrar_digest.xml",
                                 "-i",       "127.0.0.1",
                                 "-p",       std::to_string(port),
                                 "-mp",      std::to_string(FreeUdpPortRange(4)),
                                 "-m",       "1",
                                 "-key",     "user",
                                 "1001",     "-key",
                                 "password", "s3cret",
                                 "-nostdin", "-timeout",
                                 "20s",      "-timeout_error"},
        temp_.path(), temp_ / "sipp.log");
    EXPECT_TRUE(sipp->started());
    EXPECT_TRUE(WaitUntilBound(port, 5000));
    return sipp;
  }
  std::map<std::string, std::string> Account(int slot, uint16_t registrar, const std::string& password) {
    const std::string key = "gtsrv.sip.reg" + std::to_string(slot) + ".";
    return {{"gtsrv.sip.reg.client.num", "1"},
            {key + "displayname", "Dictation"},
            {key + "username", "1001"},
            {key + "domain", "pbx.test"},
            {key + "proxy", "127.0.0.1:" + std::to_string(registrar)},
            {key + "authorization", ""},
            {key + "password", password},
            {key + "expire", "60"},
            {key + "register", "1"}};
  }
};

TEST_F(RegistrationTest, DigestRegistrationSucceedsReportsTheSlotAndUnregistersOnStop) {
  const uint16_t registrar = FreeUdpPort();
  auto sipp = StartRegistrar(registrar);
  auto settings = Account(3, registrar, "s3cret");
  settings["gtsrv.sip.reg1.username"] = "1009";  // slot 1 is configured but not to be registered
  settings["gtsrv.sip.reg1.domain"] = "pbx.test";
  settings["gtsrv.sip.reg1.register"] = "0";
  ASSERT_TRUE(Start(1, settings));
  ASSERT_TRUE(WaitForEvent("reg"));
  const Event status = events_.Of("reg").front();
  EXPECT_EQ(status.chan, 2);  // the account of key reg3
  EXPECT_EQ(status.a, 1);
  EXPECT_NEAR(static_cast<double>(status.c), static_cast<double>(std::time(nullptr)), 5);
  control_->StopServer();
  EXPECT_EQ(sipp->Wait(5000), 0) << dk6::testing::ReadText(temp_ / "sipp.log");
  EXPECT_EQ(events_.Count("reg"), 1u);
  const std::string log = dk6::testing::ReadText(temp_ / "GTSIP.log");
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_NE(log.find("gtsrv.sip.reg3.password = ****"), std::string::npos);
}

TEST_F(RegistrationTest, TheRegistrationIsRefreshedBeforeItExpires) {
  const uint16_t registrar = FreeUdpPort();
  auto sipp = StartRegistrar(registrar);
  auto settings = Account(1, registrar, "s3cret");
  settings["gtsrv.sip.reg1.expire"] = "2";
  ASSERT_TRUE(Start(1, settings));
  ASSERT_TRUE(WaitForEvent("reg", 0, 2, 6000));
  for (const Event& status : events_.Of("reg")) EXPECT_EQ(status.a, 1);
  control_->StopServer();
  EXPECT_EQ(sipp->Wait(5000), 0) << dk6::testing::ReadText(temp_ / "sipp.log");
}

TEST_F(RegistrationTest, AWrongPasswordIsReportedAsFailure) {
  const uint16_t registrar = FreeUdpPort();
  auto sipp = StartRegistrar(registrar);
  ASSERT_TRUE(Start(1, Account(1, registrar, "wrong")));
  ASSERT_TRUE(WaitForEvent("reg"));
  const Event status = events_.Of("reg").front();
  EXPECT_EQ(status.chan, 0);
  EXPECT_NE(status.a, 1);
}

TEST_F(RegistrationTest, ARegistrarThatNeverAnswersDoesNotHoldUpTheStop) {
  UdpSocket silent;
  ASSERT_TRUE(Start(1, Account(1, silent.port(), "s3cret")));
  const auto begin = std::chrono::steady_clock::now();
  control_->StopServer();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
}

}  // namespace
}  // namespace dk6::sip::testing
