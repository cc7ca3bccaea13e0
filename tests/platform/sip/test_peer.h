// A SIP caller for tests, on plain loopback sockets: it writes its requests
// as text (so tests can also send what no real phone would), answers the
// server's BYE and INFO, and keeps every message and RTP packet it gets.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dk6::sip::testing {

class UdpSocket {
 public:
  UdpSocket();  // bound to 127.0.0.1 on a free port
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();
  uint16_t port() const { return port_; }
  void SendTo(uint16_t port, std::string_view data) const;
  // Waits up to timeout_ms; empty on time-out or when the socket is shut.
  std::optional<std::string> Receive(int timeout_ms, uint16_t* from_port = nullptr) const;
  void Shut();

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

struct SipMessage {
  std::string first_line;
  std::multimap<std::string, std::string> headers;  // names upper-cased
  std::string body;

  bool IsRequest() const { return first_line.rfind("SIP/2.0", 0) != 0; }
  int Status() const;  // 0 for requests
  std::string Method() const;
  std::string Header(const std::string& name) const;  // first one, "" when absent
  static std::optional<SipMessage> Parse(std::string_view text);
};

struct RtpPacket {
  bool marker = false;
  int payload_type = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  std::string payload;
};

// Bytes of an RTP packet.
std::string RtpBytes(const RtpPacket& packet);

class TestCaller {
 public:
  explicit TestCaller(uint16_t server_port, std::string user = "1001");
  TestCaller(const TestCaller&) = delete;
  TestCaller& operator=(const TestCaller&) = delete;
  ~TestCaller();

  uint16_t sip_port() const { return sip_.port(); }
  uint16_t rtp_port() const { return rtp_.port(); }
  // Names this port, not the real one, in Via, Contact and From: a phone
  // behind NAT, which knows only its private address.
  void AdvertisePort(uint16_t port) { advertised_port_ = port; }

  // The SDP the caller offers: the RTP/AVP formats with their rtpmap lines.
  static std::string Offer(
      uint16_t rtp_port, std::string_view formats = "0 101",
      std::string_view extra_lines = "a=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\n");
  void Invite(const std::string& sdp, const std::string& request_user = "dictate");
  void InviteWithDefaultOffer() { Invite(Offer(rtp_port())); }
  // Waits for a final answer to the INVITE (and ACKs a failure); 0 on time-out.
  int WaitFinal(int timeout_ms = 5000);
  std::optional<SipMessage> final_response() const;
  void Ack(const std::string& sdp = "");
  void Bye();
  void Cancel();
  void Info(const std::string& content_type, const std::string& body);
  // Sends raw text to the server's SIP port.
  void SendRaw(std::string_view text) { sip_.SendTo(server_port_, text); }

  // Waits for a request (answered 200 by the caller) or a response.
  std::optional<SipMessage> WaitRequest(const std::string& method, int timeout_ms = 5000);
  std::optional<SipMessage> WaitResponse(const std::string& cseq_method, int status, int timeout_ms = 5000);

  // The server's media address from its SDP (after the final response).
  uint16_t server_rtp_port() const;
  void SendRtp(const RtpPacket& packet) const;
  void SendRtpRaw(std::string_view bytes) const;
  std::vector<RtpPacket> ReceivedRtp() const;
  size_t ReceivedRtpCount() const;

 private:
  void SipLoop();
  void RtpLoop();
  std::string Headers(const std::string& method, int cseq, const std::string& branch) const;
  void Send(const std::string& method, int cseq, const std::string& branch, const std::string& content_type,
            const std::string& body);

  uint16_t server_port_;
  uint16_t advertised_port_ = 0;
  std::string user_;
  UdpSocket sip_;
  UdpSocket rtp_;
  std::string call_id_;
  std::string from_tag_;
  std::string to_tag_;
  std::string invite_branch_;
  std::string request_user_ = "dictate";
  int cseq_ = 1;
  int invite_cseq_ = 1;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<SipMessage> messages_;
  std::optional<SipMessage> final_;
  std::vector<RtpPacket> rtp_packets_;
  bool stopping_ = false;
  std::thread sip_thread_;
  std::thread rtp_thread_;
};

}  // namespace dk6::sip::testing
