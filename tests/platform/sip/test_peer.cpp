#include "tests/platform/sip/test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>

namespace dk6::sip::testing {
namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return std::string{text};
}

std::string RandomToken() {
  static std::mt19937 random{std::random_device{}()};
  return std::to_string(random());
}

}  // namespace

UdpSocket::UdpSocket() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind a test socket");
  socklen_t length = sizeof address;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

UdpSocket::~UdpSocket() { Shut(); }

void UdpSocket::Shut() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void UdpSocket::SendTo(uint16_t port, std::string_view data) const {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

std::optional<std::string> UdpSocket::Receive(int timeout_ms, uint16_t* from_port) const {
  pollfd wait{fd_, POLLIN, 0};
  if (fd_ < 0 || ::poll(&wait, 1, timeout_ms) <= 0) return std::nullopt;
  std::string data(65536, '\0');
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t got = ::recvfrom(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (got < 0) return std::nullopt;
  data.resize(static_cast<size_t>(got));
  if (from_port) *from_port = ntohs(from.sin_port);
  return data;
}

int SipMessage::Status() const {
  if (IsRequest() || first_line.size() < 11) return 0;
  return std::stoi(first_line.substr(8, 3));
}

std::string SipMessage::Method() const {
  if (!IsRequest()) return {};
  return first_line.substr(0, first_line.find(' '));
}

std::string SipMessage::Header(const std::string& name) const {
  const auto it = headers.find(Upper(name));
  return it == headers.end() ? std::string{} : it->second;
}

std::optional<SipMessage> SipMessage::Parse(std::string_view text) {
  const size_t end_of_headers = text.find("\r\n\r\n");
  if (end_of_headers == std::string_view::npos) return std::nullopt;
  SipMessage message;
  message.body = std::string{text.substr(end_of_headers + 4)};
  std::string_view head = text.substr(0, end_of_headers);
  size_t line_end = head.find("\r\n");
  message.first_line = std::string{head.substr(0, line_end)};
  while (line_end != std::string_view::npos) {
    head = head.substr(line_end + 2);
    line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    message.headers.emplace(Upper(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
  }
  return message;
}

std::string RtpBytes(const RtpPacket& packet) {
  std::string bytes(12, '\0');
  bytes[0] = static_cast<char>(0x80);
  bytes[1] = static_cast<char>((packet.marker ? 0x80 : 0) | (packet.payload_type & 0x7F));
  bytes[2] = static_cast<char>(packet.sequence >> 8);
  bytes[3] = static_cast<char>(packet.sequence & 0xFF);
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<size_t>(4 + i)] = static_cast<char>(packet.timestamp >> (24 - 8 * i));
    bytes[static_cast<size_t>(8 + i)] = static_cast<char>(packet.ssrc >> (24 - 8 * i));
  }
  return bytes + packet.payload;
}

TestCaller::TestCaller(uint16_t server_port, std::string user)
    : server_port_(server_port),
      user_(std::move(user)),
      call_id_(RandomToken() + "@127.0.0.1"),
      from_tag_(RandomToken()) {
  sip_thread_ = std::thread(&TestCaller::SipLoop, this);
  rtp_thread_ = std::thread(&TestCaller::RtpLoop, this);
}

TestCaller::~TestCaller() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  sip_thread_.join();
  rtp_thread_.join();
}

std::string TestCaller::Offer(uint16_t rtp_port, std::string_view formats, std::string_view extra_lines) {
  return "v=0\r\no=caller 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " +
         std::to_string(rtp_port) + " RTP/AVP " + std::string{formats} + "\r\n" + std::string{extra_lines} +
         "a=ptime:20\r\n";
}

std::string TestCaller::Headers(const std::string& method, int cseq, const std::string& branch) const {
  const std::string self = "127.0.0.1:" + std::to_string(advertised_port_ ? advertised_port_ : sip_.port());
  const std::string target = "sip:" + request_user_ + "@127.0.0.1:" + std::to_string(server_port_);
  std::string text = method + " " + target + " SIP/2.0\r\n";
  text += "Via: SIP/2.0/UDP " + self + ";branch=z9hG4bK" + branch + ";rport\r\n";
  text += "From: \"Caller\" <sip:" + user_ + "@" + self + ">;tag=" + from_tag_ + "\r\n";
  text += "To: <" + target + ">" + (to_tag_.empty() || method == "CANCEL" ? "" : ";tag=" + to_tag_) + "\r\n";
  text += "Call-ID: " + call_id_ + "\r\n";
  text += "CSeq: " + std::to_string(cseq) + " " + method + "\r\n";
  text += "Contact: <sip:" + user_ + "@" + self + ">\r\nMax-Forwards: 70\r\n";
  return text;
}

void TestCaller::Send(const std::string& method, int cseq, const std::string& branch, const std::string& content_type,
                      const std::string& body) {
  std::string text = Headers(method, cseq, branch);
  if (!content_type.empty()) text += "Content-Type: " + content_type + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  sip_.SendTo(server_port_, text);
}

void TestCaller::Invite(const std::string& sdp, const std::string& request_user) {
  request_user_ = request_user;
  invite_branch_ = RandomToken();
  invite_cseq_ = cseq_++;
  Send("INVITE", invite_cseq_, invite_branch_, sdp.empty() ? "" : "application/sdp", sdp);
}

int TestCaller::WaitFinal(int timeout_ms) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return final_.has_value(); });
  return final_ ? final_->Status() : 0;
}

std::optional<SipMessage> TestCaller::final_response() const {
  std::lock_guard lock(mutex_);
  return final_;
}

void TestCaller::Ack(const std::string& sdp) {
  Send("ACK", invite_cseq_, RandomToken(), sdp.empty() ? "" : "application/sdp", sdp);
}

void TestCaller::Bye() { Send("BYE", cseq_++, RandomToken(), "", ""); }

void TestCaller::Cancel() { Send("CANCEL", invite_cseq_, invite_branch_, "", ""); }

void TestCaller::Info(const std::string& content_type, const std::string& body) {
  Send("INFO", cseq_++, RandomToken(), content_type, body);
}

void TestCaller::SipLoop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    const auto text = sip_.Receive(20);
    if (!text) continue;
    auto message = SipMessage::Parse(*text);
    if (!message) continue;
    if (message->IsRequest()) {
      std::string reply = "SIP/2.0 200 OK\r\n";
      for (auto [it, end] = message->headers.equal_range("VIA"); it != end; ++it)
        reply += "Via: " + it->second + "\r\n";
      for (const char* name : {"From", "To", "Call-ID", "CSeq"})
        reply += std::string{name} + ": " + message->Header(name) + "\r\n";
      reply += "Content-Length: 0\r\n\r\n";
      sip_.SendTo(server_port_, reply);
    } else {
      const std::string cseq = message->Header("CSeq");
      if (cseq.find("INVITE") != std::string::npos && message->Status() >= 200) {
        std::lock_guard lock(mutex_);
        if (!final_) {
          final_ = *message;
          const std::string to = message->Header("To");
          const size_t tag = to.find(";tag=");
          if (tag != std::string::npos) to_tag_ = to.substr(tag + 5, to.find(';', tag + 5) - tag - 5);
        }
        if (message->Status() >= 300) {  // a failure is acknowledged in its own transaction
          std::string ack = "ACK sip:" + request_user_ + "@127.0.0.1:" + std::to_string(server_port_) + " SIP/2.0\r\n";
          ack += "Via: " + message->Header("Via") + "\r\nFrom: " + message->Header("From") +
                 "\r\nTo: " + message->Header("To") + "\r\nCall-ID: " + call_id_ +
                 "\r\nCSeq: " + std::to_string(invite_cseq_) + " ACK\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
          sip_.SendTo(server_port_, ack);
        }
      }
    }
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(*message));
    changed_.notify_all();
  }
}

void TestCaller::RtpLoop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    const auto data = rtp_.Receive(20);
    if (!data || data->size() < 12) continue;
    RtpPacket packet;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>((*data)[i]); };
    packet.marker = (byte(1) & 0x80) != 0;
    packet.payload_type = byte(1) & 0x7F;
    packet.sequence = static_cast<uint16_t>(byte(2) << 8 | byte(3));
    packet.timestamp = static_cast<uint32_t>(byte(4)) << 24 | static_cast<uint32_t>(byte(5)) << 16 |
                       static_cast<uint32_t>(byte(6)) << 8 | byte(7);
    packet.ssrc = static_cast<uint32_t>(byte(8)) << 24 | static_cast<uint32_t>(byte(9)) << 16 |
                  static_cast<uint32_t>(byte(10)) << 8 | byte(11);
    packet.payload = data->substr(12);
    std::lock_guard lock(mutex_);
    rtp_packets_.push_back(std::move(packet));
    changed_.notify_all();
  }
}

std::optional<SipMessage> TestCaller::WaitRequest(const std::string& method, int timeout_ms) {
  std::unique_lock lock(mutex_);
  std::optional<SipMessage> found;
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    const auto it = std::find_if(messages_.begin(), messages_.end(),
                                 [&](const SipMessage& m) { return m.IsRequest() && m.Method() == method; });
    if (it == messages_.end()) return false;
    found = *it;
    messages_.erase(it);
    return true;
  });
  return found;
}

std::optional<SipMessage> TestCaller::WaitResponse(const std::string& cseq_method, int status, int timeout_ms) {
  std::unique_lock lock(mutex_);
  std::optional<SipMessage> found;
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    const auto it = std::find_if(messages_.begin(), messages_.end(), [&](const SipMessage& m) {
      return !m.IsRequest() && m.Status() == status && m.Header("CSeq").find(cseq_method) != std::string::npos;
    });
    if (it == messages_.end()) return false;
    found = *it;
    messages_.erase(it);
    return true;
  });
  return found;
}

uint16_t TestCaller::server_rtp_port() const {
  std::lock_guard lock(mutex_);
  if (!final_) return 0;
  const size_t at = final_->body.find("m=audio ");
  if (at == std::string::npos) return 0;
  return static_cast<uint16_t>(std::stoi(final_->body.substr(at + 8)));
}

void TestCaller::SendRtp(const RtpPacket& packet) const { SendRtpRaw(RtpBytes(packet)); }

void TestCaller::SendRtpRaw(std::string_view bytes) const { rtp_.SendTo(server_rtp_port(), bytes); }

std::vector<RtpPacket> TestCaller::ReceivedRtp() const {
  std::lock_guard lock(mutex_);
  return rtp_packets_;
}

size_t TestCaller::ReceivedRtpCount() const {
  std::lock_guard lock(mutex_);
  return rtp_packets_.size();
}

}  // namespace dk6::sip::testing
