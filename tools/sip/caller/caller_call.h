// One call of the test caller, on the libre stack of the caller's thread.
//
// The call sends its audio and keys on a 20 ms frame clock that starts at the
// answer: frame k goes out once k * 20 ms have passed, so the pace stays real
// time however the ticks fall. Audio and in-band tones are PCMU packets with
// timestamps k * 160 from a random base; telephone events carry the
// timestamp of their key's first frame and share the sequence space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sip/caller/caller_options.h"
#include "tools/sip/caller/libre.h"
#include "tools/sip/caller/rtp_recorder.h"

namespace dk6::caller {

struct CallResult {
  int number = 0;
  std::string from_user;
  bool answered = false;
  int status = 0;          // final response to the INVITE; 0 when none came
  std::string ended;       // "caller", "far-end" or "none"
  size_t keys_sent = 0;
  size_t keys_planned = 0;
  size_t sent_bytes = 0;   // audio payload sent
  size_t heard_bytes = 0;  // audio recorded
  std::string heard_keys;  // keys the far end sent by telephone event or INFO
  std::string failure;     // why the call failed, when it did
  bool setup_failed = false;  // no socket for it, no INVITE sent

  int ExitStatus() const;
  std::string SummaryLine() const;
};

class CallerCall {
 public:
  // audio: the mu-law to send (already read).
  CallerCall(const CallerOptions& options, int number, std::string audio);
  ~CallerCall();
  CallerCall(const CallerCall&) = delete;
  CallerCall& operator=(const CallerCall&) = delete;

  // Opens the RTP socket and sends the INVITE; false (with the reason in the
  // result) when that fails.
  bool Start(sipsess_sock* sessions, uint64_t now_ms);
  void Tick(uint64_t now_ms);
  void HangUp();  // ends the call at once (BYE, or CANCEL while ringing)
  bool Finished() const { return state_ == State::kEnded; }
  // Writes the record and sent files; false when one cannot be written.
  bool WriteFiles();
  // Frees every libre object the call holds (before the stack goes).
  void Release();
  const CallResult& Result() const { return result_; }

 private:
  enum class State { kIdle, kRinging, kTalking, kEnded };
  struct Key {
    CallerCall* call = nullptr;
    KeyPress press;
    int first_frame = 0;
    int last_frame = 0;       // of its packets or tone
    std::string tone;         // in-band: the mu-law of the tone
    bool info_sent = false;   // INFO: the request went out
    bool counted = false;
  };

  void SendFrame(int frame);
  void SendRtp(bool marker, int pt, uint32_t timestamp, const uint8_t* payload, size_t size);
  void SendInfoKeys(int elapsed_ms);
  void End(const char* by);
  void Log(const std::string& text) const;
  int EndOfMediaMs() const;

  static int OnAnswer(const sip_msg* msg, void* arg);
  static int OnOffer(mbuf** descp, const sip_msg* msg, void* arg);
  static void OnProgress(const sip_msg* msg, void* arg);
  static void OnEstablished(const sip_msg* msg, void* arg);
  static void OnInfo(struct sip* stack, const sip_msg* msg, void* arg);
  static void OnClose(int err, const sip_msg* msg, void* arg);
  static void OnRtp(const sa* src, const rtp_header* hdr, mbuf* mb, void* arg);
  static void OnInfoResponse(int err, const sip_msg* msg, void* arg);
  bool UseAnswer();

  const CallerOptions& options_;
  std::string audio_;
  std::vector<Key> keys_;
  CallResult result_;
  State state_ = State::kIdle;

  sipsess* session_ = nullptr;
  sdp_session* sdp_ = nullptr;
  sdp_media* media_ = nullptr;
  struct rtp_sock* rtp_ = nullptr;
  struct sa remote_ {};
  int event_pt_ = -1;
  bool media_ready_ = false;
  bool close_pending_ = false;  // the session ended in a handler; free it on the next tick

  uint64_t started_ms_ = 0;
  uint64_t answered_ms_ = 0;
  int next_frame_ = 0;
  int audio_first_frame_ = 0;
  int audio_frames_ = 0;
  bool audio_marker_ = true;
  uint32_t timestamp_base_ = 0;
  std::string sent_;
  RtpRecorder heard_;
  uint32_t last_event_timestamp_ = 0;  // of the last telephone event heard
  bool heard_event_ = false;
};

}  // namespace dk6::caller
