// The control's "gtsrv.*" settings: stored as given, read through typed
// accessors with the defaults the control works with when a key is absent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dk6::sip {

// Control codes of "gtsrv.sip.prefered.codec" that this control can carry.
inline constexpr int kCodecPcmu = 0;
inline constexpr int kCodecGsm = 3;
inline constexpr int kCodecPcma = 8;

// DTMF methods of "gtsrv.sip.dtmf.method".
inline constexpr int kDtmfInband = 0;
inline constexpr int kDtmfSipInfo = 1;
inline constexpr int kDtmfRtpEvents = 2;

// Bits of "gtsrv.sip.on.rtp.packet".
inline constexpr int kRtpEventsIncoming = 1;
inline constexpr int kRtpEventsOutgoing = 2;

// One PBX account, from the keys "gtsrv.sip.reg<slot>.*".
struct RegistrationAccount {
  int slot = 0;  // the <slot> of the keys; reported as account slot - 1
  std::string display_name;
  std::string user_name;
  std::string domain;
  std::string proxy;
  std::string authorization;  // digest user name; the user name when empty
  std::string password;
  uint32_t expires = 3600;

  std::string AddressOfRecord() const { return "sip:" + user_name + "@" + domain; }
  // Where REGISTER goes: the proxy when given, else the domain.
  std::string RegistrarUri() const;
  std::string DigestUser() const { return authorization.empty() ? user_name : authorization; }
};

class SipSettings {
 public:
  // Names are matched without regard to case; unknown names are kept.
  void Set(std::string_view name, std::string_view value);
  // The stored value, else the default of a known key, else "".
  std::string Get(std::string_view name) const;

  std::string SipAddress() const;  // empty: the host's first non-loopback address
  uint16_t SipPort() const;
  // The RTP range: the start rounded up to an even port, the end inclusive.
  uint16_t RtpStart() const;
  uint16_t RtpEnd() const;
  int ChannelCount() const;
  // Preferred codecs first, then every other codec the control can carry.
  std::vector<int> CodecPreference() const;
  int DtmfMethod() const;
  int NoAudioMs() const;
  int RtpPacketEvents() const;
  bool UseNatAddress() const;
  std::string PublicRtpAddress() const;
  std::string StunServer() const;
  int LogLevel() const;
  std::string LogFileName() const;
  // Every account whose "register" key is 1, by slot.
  std::vector<RegistrationAccount> Registrations() const;

 private:
  int IntValue(std::string_view name, int fallback) const;

  std::map<std::string, std::string> values_;
};

// The value as it may appear in a log: "****" for keys ending in ".password".
std::string LoggedValue(std::string_view name, std::string_view value);

}  // namespace dk6::sip
