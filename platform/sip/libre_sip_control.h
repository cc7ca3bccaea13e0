// The SipControl over libre: members are called on the user's thread and
// carried out on the control's stack thread; events wait in a queue until
// the user's DeliverEvents().
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sip/control_log.h"
#include "platform/sip/event_queue.h"
#include "platform/sip/sip_control.h"
#include "platform/sip/sip_engine.h"
#include "platform/sip/sip_settings.h"
#include "platform/sip/stack_thread.h"

namespace dk6::sip {

class LibreSipControl : public SipControl {
 public:
  LibreSipControl() = default;
  ~LibreSipControl() override;

  void SetEvents(SipEvents* events) override;
  bool Initialize() override;
  void SetConfigValue(std::string_view name, std::string_view value) override;
  std::string GetConfigValue(std::string_view name) override;
  bool StartServer() override;
  int ChannelCount() override;
  void DeliverEvents() override;
  void Answer(int chan) override;
  void CompleteConnection(int chan) override;
  void HangUp(int chan) override;
  void StopAudio(int chan) override;
  void PlayFile(int chan, const std::string& path, int32_t offset) override;
  void RecordFile(int chan, const std::string& path, int32_t offset) override;
  void SendDtmf(int chan, std::string_view digits) override;
  bool StopServer() override;
  bool Release() override;
  void SetChannelEnabled(int chan, bool enabled) override;

 private:
  // False (with the error event) when the channel number is out of range.
  bool ValidChannel(int chan, const char* member);
  // Runs the engine's member on the stack thread; false when the server is not running.
  template <class Member>
  bool OnEngine(Member member);

  SipSettings settings_;
  ControlLog log_;
  EventQueue queue_;
  std::atomic<SipEvents*> events_{nullptr};
  std::vector<bool> enabled_;
  std::unique_ptr<SipEngine> engine_;
  StackThread stack_;
  bool initialized_ = false;
};

}  // namespace dk6::sip
