// The stack-thread side of the control: SIP signalling, media and
// registrations for a fixed set of channels. Every member runs on the stack
// thread (see stack_thread.h); results reach the user as queued events.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sip/call_channel.h"
#include "platform/sip/control_log.h"
#include "platform/sip/event_queue.h"
#include "platform/sip/libre_api.h"
#include "platform/sip/sip_settings.h"
#include "platform/sip/stun_binding.h"
#include "platform/sip/stun_server_address.h"

namespace dk6::sip {

// How long StopServer waits for the answers to BYE and un-REGISTER.
inline constexpr uint64_t kShutdownWaitMs = 2000;
// With STUN: how long an answer waits for the public addresses it names, and
// how long the registrations wait for the SIP socket's.
inline constexpr uint64_t kStunAnswerWaitMs = 1000;
inline constexpr uint64_t kStunRegistrationWaitMs = 3000;
// Binding requests repeat this often: inside the usual NAT timeout for UDP.
inline constexpr uint32_t kStunRefreshSeconds = 25;

class SipEngine {
 public:
  SipEngine(SipSettings settings, ControlLog& log, EventQueue& queue, std::atomic<SipEvents*>& events,
            std::vector<bool> enabled);
  SipEngine(const SipEngine&) = delete;
  SipEngine& operator=(const SipEngine&) = delete;
  ~SipEngine();

  // Binds SIP, starts the registrations and the media tick.
  bool Start();
  // Hangs up every call and unregisters; calls `done` once the stack is
  // closed or kShutdownWaitMs have passed.
  void BeginShutdown(std::function<void()> done);
  // Frees what is left; after the loop has ended.
  void Finish();

  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  void Answer(int chan);
  void HangUp(int chan);
  void StopAudio(int chan);
  void PlayFile(int chan, const std::string& path, int32_t offset);
  void RecordFile(int chan, const std::string& path, int32_t offset);
  void SendDtmf(int chan, std::string_view digits);
  void SetChannelEnabled(int chan, bool enabled);

  // Called by the libre handlers (call_signalling.cpp, media_path.cpp,
  // registrations.cpp).
  void OnInvite(const struct sip_msg* msg);
  void OnEstablished(Channel& ch);
  int OnReinviteOffer(Channel& ch, struct mbuf** answer, const struct sip_msg* msg);
  int OnLateAnswer(Channel& ch, const struct sip_msg* msg);
  void OnInfo(Channel& ch, const struct sip_msg* msg);
  void OnSessionClosed(Channel& ch, int err, const struct sip_msg* msg);
  void OnRtp(Channel& ch, const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb);
  void OnTick();
  void OnSipExit();
  void OnShutdownTimeout();
  void OnRegistrationResponse(int slot, int err, const struct sip_msg* msg);
  // NAT traversal (nat_traversal.cpp).
  bool OnSipProbe(const struct sip_msg* msg);
  void OnSipSend(struct sa* dst, struct mbuf* mb);
  void OnStunServerResolved(int err, struct list* answers);
  void OnBindingResult(Channel* ch);
  void DoNatWork();

  void Log(int level, const std::string& text) { log_.Write(level, text); }

 private:
  // One PBX account's REGISTER client; dropping it unregisters.
  struct Registration {
    SipEngine* engine = nullptr;
    RegistrationAccount account;
    struct sipreg* client = nullptr;

    Registration() = default;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { mem_deref(client); }
  };

  Channel* AllocateChannel(uint16_t& refusal);
  void EndCall(Channel& ch, const char* why);
  void StopPlay(Channel& ch, bool report);
  void StopRecord(Channel& ch, bool report);
  void FinishDtmfJobs(Channel& ch, int reason);
  void SendAnswer(Channel& ch);
  void StartMedia(Channel& ch);
  void SetAudio(Channel& ch, const AudioChoice& choice);
  // The text in an mbuf for libre (SDP, INFO bodies); null when out of memory.
  static struct mbuf* TextBuffer(const std::string& text);
  std::string LocalDescriptionFor(Channel& ch);
  void SendFrame(Channel& ch, uint64_t now_ms);
  void StepDtmf(Channel& ch, uint64_t now_ms);
  void SendRtp(Channel& ch, int payload_type, bool marker, uint32_t timestamp, const uint8_t* payload, size_t length);
  bool SourceAccepted(Channel& ch, const struct sa* src);
  uint32_t MediaTicks(Channel& ch, uint32_t ssrc, uint32_t timestamp, size_t samples, uint64_t now_ms);
  void QueueKeys(Channel& ch, const std::vector<KeyTransition>& keys);
  void StartRegistrations();
  Channel* Checked(int chan);

  // NAT traversal (nat_traversal.cpp).
  enum class StunReach { kUnknown, kAnswering, kSilent };
  struct DialogSource {
    struct sa source {};
    uint64_t ended_ms = 0;  // 0 while the call lasts
  };
  void StartNat();
  void ResolveStunServer();
  void SendProbe();
  void OnSipSocket();
  void StartBinding(StunBinding& binding, struct udp_sock* socket, Channel* ch);
  void NoteStunAnswer();
  void NoteStunSilence(int err);
  void ScheduleNatWork();
  bool MappingsPending(const Channel& ch) const;
  void ReleaseWaitingAnswers(uint64_t now_ms);
  void MaybeStartRegistrations(uint64_t now_ms);
  void CheckNat(uint64_t now_ms);
  void RefreshLocalMedia(Channel& ch);
  void NoteDialogSource(Channel& ch, const struct sip_msg* msg);
  void CloseRtp(Channel& ch);
  void StopStun();
  void ReleaseSipSocket();

  SipSettings settings_;
  ControlLog& log_;
  EventQueue& queue_;
  std::atomic<SipEvents*>& events_;
  std::vector<std::unique_ptr<Channel>> channels_;
  std::vector<std::unique_ptr<Registration>> registrations_;
  std::vector<int> codec_preference_;
  int dtmf_method_ = kDtmfRtpEvents;
  int rtp_events_ = 0;
  uint64_t no_audio_ms_ = 2000;
  bool use_nat_ = false;
  std::string local_ip_;
  std::string public_rtp_ip_;  // the configured address for the SDP, when given
  struct sa local_sip_ {};

  struct dnsc* dns_ = nullptr;
  struct sip* sip_ = nullptr;
  struct sipsess_sock* sessions_ = nullptr;
  struct sip_lsnr* options_ = nullptr;
  struct mbuf* tx_buffer_ = nullptr;
  std::vector<struct sipsess*> closed_sessions_;  // freed on the next tick
  struct tmr tick_timer_ {};
  struct tmr shutdown_timer_ {};
  uint64_t tick_origin_ms_ = 0;
  uint64_t frames_done_ = 0;
  size_t next_channel_ = 0;
  bool shutting_down_ = false;
  bool sip_closing_ = false;
  bool sip_exited_ = false;
  std::function<void()> shutdown_done_;
  bool registrations_started_ = false;
  uint64_t registrations_due_ms_ = 0;

  // NAT traversal: the STUN server, the SIP transport's socket (found by a
  // probe sent to ourselves) with the helper that rewrites what goes out on
  // it, and where NAT'ed callers' requests come from.
  std::string stun_text_;
  std::optional<StunServerAddress> stun_address_;  // set when STUN is on
  struct sa stun_server_ {};
  bool stun_server_known_ = false;
  struct stun_conf stun_conf_ {};
  StunReach stun_reach_ = StunReach::kUnknown;
  bool ask_again_ = false;
  StunBinding sip_binding_;
  std::string sip_local_text_;   // "host:port" as libre writes it
  std::string sip_public_text_;  // the learned one; kept once known
  struct udp_sock* sip_socket_ = nullptr;
  struct udp_helper* sip_helper_ = nullptr;
  struct udp_sock* probe_ = nullptr;
  std::string probe_call_id_;
  uint64_t probe_due_ms_ = 0;
  int probes_sent_ = 0;
  struct dns_query* stun_query_ = nullptr;
  struct tmr stun_dns_timer_ {};
  struct tmr nat_timer_ {};
  std::map<std::string, DialogSource> dialog_sources_;  // by Call-ID
};

// The steady clock in milliseconds; its low 32 bits are the key ticks.
uint64_t SteadyMs();
// "Chan <n>: ", the start of the log lines about a channel.
std::string ChannelText(int chan);

}  // namespace dk6::sip
