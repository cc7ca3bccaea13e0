// One STUN binding on a real libre socket against the test STUN server, with
// timing short enough for a test.
#include "platform/sip/stun_binding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sip/stack_thread.h"
#include "tests/platform/sip/stun_test_server.h"

namespace dk6::sip::testing {
namespace {

std::pair<std::string, uint16_t> First(uint16_t) { return {"198.51.100.1", 4000}; }
std::pair<std::string, uint16_t> Second(uint16_t) { return {"198.51.100.2", 4002}; }

class StunBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stack_.Start(
        [this] {
          struct sa local {};
          sa_set_str(&local, "127.0.0.1", 0);
          return udp_listen(
                     &socket_, &local, [](const struct sa*, struct mbuf*, void* arg) { ++*static_cast<int*>(arg); },
                     &delivered_) == 0;
        },
        [this] {
          binding_.Stop();
          socket_ = static_cast<struct udp_sock*>(mem_deref(socket_));
        }));
  }
  void TearDown() override {
    stack_.Call([this] { stack_.RequestStop(); });
    stack_.Join();
  }
  // What the handler has seen: "failed" or the address learned.
  std::vector<std::string> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  bool WaitForSeen(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Seen().size() < count)
      if (std::chrono::steady_clock::now() > deadline) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  void Start(uint16_t server_port) {
    struct sa server {};
    sa_set_str(&server, "127.0.0.1", server_port);
    const struct stun_conf quick = {20, 2, 2, 1000, 0};  // no answer: failed after 60 ms
    stack_.Call([&] {
      ASSERT_EQ(binding_.Start(socket_, server, quick, 1, [this] {
        char text[64] = "";
        if (binding_.state() == StunBinding::State::kMapped) re_snprintf(text, sizeof text, "%J", &binding_.mapping());
        std::lock_guard lock(mutex_);
        seen_.push_back(binding_.state() == StunBinding::State::kFailed ? "failed" : text);
      }), 0);
    });
  }
  std::string Mapping() {
    std::string text;
    stack_.Call([&] {
      char buffer[64] = "";
      if (binding_.has_mapping()) re_snprintf(buffer, sizeof buffer, "%J", &binding_.mapping());
      text = buffer;
    });
    return text;
  }
  uint16_t SocketPort() {
    struct sa local {};
    stack_.Call([&] { udp_local_get(socket_, &local); });
    return sa_port(&local);
  }

  StackThread stack_;
  struct udp_sock* socket_ = nullptr;
  int delivered_ = 0;  // what reached the socket's own receiver
  StunBinding binding_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
};

TEST_F(StunBindingTest, FailuresAndNewAddressesAreReportedAndTheAddressOutlivesAFailure) {
  StunTestServer stun(First);
  stun.SetSilent(true);
  Start(stun.port());
  ASSERT_TRUE(WaitForSeen(1));
  EXPECT_EQ(Seen().back(), "failed");
  EXPECT_EQ(Mapping(), "");

  stun.SetSilent(false);
  stack_.Call([this] { binding_.AskNow(); });
  ASSERT_TRUE(WaitForSeen(2));
  EXPECT_EQ(Seen().back(), "198.51.100.1:4000");

  // The refresh finds the server silent: the address learned stays.
  stun.SetSilent(true);
  ASSERT_TRUE(WaitForSeen(3));
  EXPECT_EQ(Seen().back(), "failed");
  EXPECT_EQ(Mapping(), "198.51.100.1:4000");

  // The next refresh learns that the NAT has moved the mapping.
  stun.SetMapping(Second);
  stun.SetSilent(false);
  ASSERT_TRUE(WaitForSeen(4));
  EXPECT_EQ(Seen().back(), "198.51.100.2:4002");
  EXPECT_EQ(Mapping(), "198.51.100.2:4002");

  EXPECT_GE(stun.Requests(SocketPort()), 4);
  int delivered = -1;
  stack_.Call([&] { delivered = delivered_; });
  EXPECT_EQ(delivered, 0);  // the answers never reached the socket's own receiver
}

}  // namespace
}  // namespace dk6::sip::testing
