#include "platform/sip/sip_settings.h"

#include <algorithm>
#include <optional>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6::sip {
namespace {

std::string Folded(std::string_view text) {
  std::string folded{text};
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

struct KnownKey {
  std::string_view name;
  std::string_view fallback;
};

// Defaults of the keys the control reads.
constexpr KnownKey kDefaults[] = {
    {"gtsrv.sip.server.model", "1"},        {"gtsrv.sip.use.nat.addr", "0"},
    {"gtsrv.sip.ip.port", "5060"},          {"gtsrv.sip.rtpstartrange", "17400"},
    {"gtsrv.sip.rtpendrange", "17800"},     {"gtsrv.log.level", "0"},
    {"gtsrv.sip.boardnum.per.server", "1"}, {"gtsrv.sip.spannum.per.board", "25"},
    {"gtsrv.sip.channum.per.span", "4"},    {"gtsrv.sip.prefered.codec", "0,8,3"},
    {"gtsrv.sip.dtmf.method", "2"},         {"gtsrv.sip.no.audio.duration", "2000"},
    {"gtsrv.sip.on.rtp.packet", "0"},
};

constexpr std::string_view kRegPrefix = "gtsrv.sip.reg";

// "gtsrv.sip.reg<k>.<field>" gives k and the field.
std::optional<std::pair<int, std::string>> RegistrationKey(std::string_view name) {
  if (name.substr(0, kRegPrefix.size()) != kRegPrefix) return std::nullopt;
  std::string_view rest = name.substr(kRegPrefix.size());
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > 4 || digits >= rest.size() || rest[digits] != '.') return std::nullopt;
  const int slot = std::stoi(std::string{rest.substr(0, digits)});
  if (slot <= 0) return std::nullopt;
  return std::make_pair(slot, std::string{rest.substr(digits + 1)});
}

}  // namespace

std::string RegistrationAccount::RegistrarUri() const {
  const std::string& target = proxy.empty() ? domain : proxy;
  const std::string folded = Folded(target);
  if (folded.rfind("sip:", 0) == 0 || folded.rfind("sips:", 0) == 0) return target;
  return "sip:" + target;
}

void SipSettings::Set(std::string_view name, std::string_view value) { values_[Folded(name)] = std::string{value}; }

std::string SipSettings::Get(std::string_view name) const {
  const std::string key = Folded(name);
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  for (const KnownKey& known : kDefaults)
    if (known.name == key) return std::string{known.fallback};
  return {};
}

int SipSettings::IntValue(std::string_view name, int fallback) const {
  const std::optional<int32_t> value = StrToIntDelphi(TrimView(Get(name)));
  return value ? *value : fallback;
}

std::string SipSettings::SipAddress() const { return TrimText(Get("gtsrv.sip.ip.address")); }

uint16_t SipSettings::SipPort() const {
  const int port = IntValue("gtsrv.sip.ip.port", 5060);
  return static_cast<uint16_t>(port > 0 && port <= 65535 ? port : 5060);
}

uint16_t SipSettings::RtpStart() const {
  int start = IntValue("gtsrv.sip.rtpstartrange", 17400);
  if (start <= 0 || start > 65534) start = 17400;
  return static_cast<uint16_t>((start + 1) & ~1);
}

uint16_t SipSettings::RtpEnd() const {
  const int end = IntValue("gtsrv.sip.rtpendrange", 17800);
  return static_cast<uint16_t>(std::clamp(end, 0, 65535));
}

int SipSettings::ChannelCount() const {
  const long long count = static_cast<long long>(IntValue("gtsrv.sip.boardnum.per.server", 1)) *
                          IntValue("gtsrv.sip.spannum.per.board", 25) * IntValue("gtsrv.sip.channum.per.span", 4);
  return count >= 1 && count <= 1000 ? static_cast<int>(count) : 100;
}

std::vector<int> SipSettings::CodecPreference() const {
  std::vector<int> codecs;
  const std::string text = Get("gtsrv.sip.prefered.codec");
  std::string_view list = text;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::optional<int32_t> code = StrToIntDelphi(TrimView(list.substr(0, comma)));
    if (code && (*code == kCodecPcmu || *code == kCodecPcma || *code == kCodecGsm) &&
        std::find(codecs.begin(), codecs.end(), *code) == codecs.end())
      codecs.push_back(*code);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  for (int code : {kCodecPcmu, kCodecPcma, kCodecGsm})
    if (std::find(codecs.begin(), codecs.end(), code) == codecs.end()) codecs.push_back(code);
  return codecs;
}

int SipSettings::DtmfMethod() const {
  const int method = IntValue("gtsrv.sip.dtmf.method", kDtmfRtpEvents);
  return method == kDtmfInband || method == kDtmfSipInfo ? method : kDtmfRtpEvents;
}

int SipSettings::NoAudioMs() const {
  const int ms = IntValue("gtsrv.sip.no.audio.duration", 2000);
  return ms >= 100 ? ms : 2000;
}

int SipSettings::RtpPacketEvents() const { return IntValue("gtsrv.sip.on.rtp.packet", 0) & 3; }

bool SipSettings::UseNatAddress() const { return IntValue("gtsrv.sip.use.nat.addr", 0) != 0; }

std::string SipSettings::PublicRtpAddress() const { return TrimText(Get("gtsrv.sip.public.ip.in.rtp")); }

std::string SipSettings::StunServer() const { return TrimText(Get("gtsrv.sip.stun.server")); }

int SipSettings::LogLevel() const { return std::clamp(IntValue("gtsrv.log.level", 0), 0, 4); }

std::string SipSettings::LogFileName() const { return TrimText(Get("gtsrv.log.filename")); }

std::vector<RegistrationAccount> SipSettings::Registrations() const {
  std::map<int, RegistrationAccount> accounts;
  std::map<int, bool> wanted;
  for (const auto& [name, value] : values_) {
    const auto key = RegistrationKey(name);
    if (!key) continue;
    RegistrationAccount& account = accounts[key->first];
    account.slot = key->first;
    const std::string& field = key->second;
    if (field == "displayname")
      account.display_name = value;
    else if (field == "username")
      account.user_name = TrimText(value);
    else if (field == "domain")
      account.domain = TrimText(value);
    else if (field == "proxy")
      account.proxy = TrimText(value);
    else if (field == "authorization")
      account.authorization = TrimText(value);
    else if (field == "password")
      account.password = value;
    else if (field == "expire") {
      const std::optional<int32_t> expires = StrToIntDelphi(TrimView(value));
      account.expires = expires && *expires > 0 ? static_cast<uint32_t>(*expires) : 3600;
    } else if (field == "register") {
      wanted[key->first] = StrToIntDelphi(TrimView(value)).value_or(0) == 1;
    }
  }
  std::vector<RegistrationAccount> result;
  for (auto& [slot, account] : accounts)
    if (wanted[slot]) result.push_back(std::move(account));
  return result;
}

std::string LoggedValue(std::string_view name, std::string_view value) {
  return EndsWith(Folded(name), ".password") ? std::string{"****"} : std::string{value};
}

}  // namespace dk6::sip
