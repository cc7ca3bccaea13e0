#include "tests/platform/sip/stun_test_server.h"

#include <arpa/inet.h>

namespace dk6::sip::testing {
namespace {

constexpr uint32_t kMagicCookie = 0x2112A442;

void PutU16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value >> 16));
  PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
}

uint16_t U16At(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
}

}  // namespace

std::string StunBindingAnswer(std::string_view request, const std::string& address, uint16_t port) {
  if (request.size() < 20 || U16At(request, 0) != 0x0001) return {};
  in_addr ip{};
  if (inet_pton(AF_INET, address.c_str(), &ip) != 1) return {};
  std::string answer;
  PutU16(answer, 0x0101);  // Binding success response
  PutU16(answer, 12);      // one attribute of 4 + 8 bytes
  answer += request.substr(4, 16);  // magic cookie and transaction id
  PutU16(answer, 0x0020);  // XOR-MAPPED-ADDRESS
  PutU16(answer, 8);
  PutU16(answer, 0x0001);  // IPv4
  PutU16(answer, static_cast<uint16_t>(port ^ (kMagicCookie >> 16)));
  PutU32(answer, ntohl(ip.s_addr) ^ kMagicCookie);
  return answer;
}

StunTestServer::StunTestServer(Mapping mapping) : mapping_(std::move(mapping)) {
  thread_ = std::thread(&StunTestServer::Loop, this);
}

StunTestServer::~StunTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.join();
}

void StunTestServer::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void StunTestServer::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

void StunTestServer::SetMapping(Mapping mapping) {
  std::lock_guard lock(mutex_);
  mapping_ = std::move(mapping);
}

int StunTestServer::Requests(uint16_t from_port) const {
  std::lock_guard lock(mutex_);
  const auto it = requests_.find(from_port);
  return it == requests_.end() ? 0 : it->second;
}

int StunTestServer::Answered(uint16_t from_port) const {
  std::lock_guard lock(mutex_);
  const auto it = answered_.find(from_port);
  return it == answered_.end() ? 0 : it->second;
}

void StunTestServer::Loop() {
  for (;;) {
    uint16_t from = 0;
    const auto request = socket_.Receive(20, &from);
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (!request) continue;
    ++requests_[from];
    if (silent_) continue;
    const auto [address, port] = mapping_(from);
    const std::string answer = StunBindingAnswer(*request, address, port);
    if (answer.empty()) continue;
    const auto delay = delay_;
    lock.unlock();
    std::this_thread::sleep_for(delay);
    socket_.SendTo(from, answer);
    lock.lock();
    ++answered_[from];
  }
}

}  // namespace dk6::sip::testing
