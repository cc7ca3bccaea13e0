// A STUN server on 127.0.0.1 for tests: it answers Binding requests with the
// XOR-MAPPED-ADDRESS the test chooses for the request's source port, or
// keeps silent, and counts what it gets.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "tests/platform/sip/test_peer.h"

namespace dk6::sip::testing {

class StunTestServer {
 public:
  // The address ("a.b.c.d") and port told to a request from `from_port`.
  using Mapping = std::function<std::pair<std::string, uint16_t>(uint16_t from_port)>;

  explicit StunTestServer(Mapping mapping);
  StunTestServer(const StunTestServer&) = delete;
  StunTestServer& operator=(const StunTestServer&) = delete;
  ~StunTestServer();

  uint16_t port() const { return socket_.port(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
  void SetSilent(bool silent);
  // Answers this much later (one at a time: enough for a few requests).
  void SetDelay(std::chrono::milliseconds delay);
  void SetMapping(Mapping mapping);
  int Requests(uint16_t from_port) const;
  int Answered(uint16_t from_port) const;

 private:
  void Loop();

  UdpSocket socket_;
  mutable std::mutex mutex_;
  Mapping mapping_;
  bool silent_ = false;
  std::chrono::milliseconds delay_{0};
  bool stopping_ = false;
  std::map<uint16_t, int> requests_;
  std::map<uint16_t, int> answered_;
  std::thread thread_;
};

// The answer to a Binding request (the request's transaction id, an
// XOR-MAPPED-ADDRESS), or "" when the bytes are no Binding request.
std::string StunBindingAnswer(std::string_view request, const std::string& address, uint16_t port);

}  // namespace dk6::sip::testing
