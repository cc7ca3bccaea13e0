// The load-test side of the line: answers every call offered, records each
// call into its own file (and plays a prompt to it, when given one), logs
// every call, key and audio event with its channel, and leaves the hang-up
// to the caller. Events arrive on the thread that calls DeliverEvents().
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sip/sip_control.h"

namespace dk6::linetest {

class LineTest : public sip::SipEvents {
 public:
  // record_folder: gets call-<n>.ul for the n-th call offered (from 1).
  LineTest(sip::SipControl& control, std::string record_folder, std::string prompt, std::ostream& log);

  void OnCallOffered(int chan, const std::string& caller, const std::string& callee, const std::string& dest_addr,
                     const std::string& via_addr, const std::string& ip_addr, int ip_port) override;
  void OnCallConnected(int chan) override;
  void OnCallIdle(int chan) override;
  void OnDTMFKeyDown(int chan, uint16_t key, uint32_t ticks) override;
  void OnDTMFKeyUp(int chan, uint16_t key, uint32_t ticks) override;
  void OnAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset) override;
  void OnRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence, uint32_t timestamp, uint8_t* buf,
                   int len) override;
  void OnRecvNoAudio(int chan, int reserved) override;
  void OnRecvError(int chan, int err_code) override;
  void OnRecvRegStatus(int account, int status, int64_t reg_unix_time) override;
  void OnDTMFDone(int chan, int done_reason, const std::string& digits) override;
  void OnRecvTimer(int chan) override;

  int CallsOffered() const { return calls_; }

 private:
  std::string Where(int chan) const;  // "ch=<c> call=<n>"
  std::string RecordPath(int call) const;

  sip::SipControl& control_;
  std::string record_folder_;
  std::string prompt_;
  std::ostream& log_;
  std::vector<int> call_on_;  // call number on each channel, 0 when none
  int calls_ = 0;
};

}  // namespace dk6::linetest
