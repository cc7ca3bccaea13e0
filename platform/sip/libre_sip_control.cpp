#include "platform/sip/libre_sip_control.h"

#include "platform/sip/refusals.h"

namespace dk6::sip {

std::unique_ptr<SipControl> MakeSipControl() { return std::make_unique<LibreSipControl>(); }

LibreSipControl::~LibreSipControl() { Release(); }

void LibreSipControl::SetEvents(SipEvents* events) { events_.store(events); }

bool LibreSipControl::Initialize() {
  initialized_ = true;
  log_.Write(kLogInfo, "Initialize");
  return true;
}

void LibreSipControl::SetConfigValue(std::string_view name, std::string_view value) {
  settings_.Set(name, value);
  log_.Configure(settings_.LogFileName(), settings_.LogLevel());
  log_.Write(kLogInfo, "SetConfigValue " + std::string{name} + " = " + LoggedValue(name, value));
}

std::string LibreSipControl::GetConfigValue(std::string_view name) { return settings_.Get(name); }

bool LibreSipControl::StartServer() {
  if (!initialized_) {
    log_.Write(kLogError, "StartServer failed: the control is not initialised");
    return false;
  }
  if (engine_) return true;
  enabled_.resize(static_cast<size_t>(settings_.ChannelCount()), true);
  engine_ = std::make_unique<SipEngine>(settings_, log_, queue_, events_, enabled_);
  SipEngine* engine = engine_.get();
  if (!stack_.Start([engine] { return engine->Start(); }, [engine] { engine->Finish(); })) {
    engine_.reset();
    return false;
  }
  log_.Write(kLogInfo, "StartServer: " + std::to_string(engine->ChannelCount()) + " channels");
  return true;
}

int LibreSipControl::ChannelCount() { return engine_ ? engine_->ChannelCount() : settings_.ChannelCount(); }

void LibreSipControl::DeliverEvents() { queue_.Deliver(events_.load()); }

bool LibreSipControl::ValidChannel(int chan, const char* member) {
  if (chan >= 0 && chan < ChannelCount()) return true;
  log_.Write(kLogError, std::string{member} + ": no channel " + std::to_string(chan));
  queue_.Push(ErrorEvent{chan, GT_ERR_CHANNEL_INVALID});
  return false;
}

template <class Member>
bool LibreSipControl::OnEngine(Member member) {
  if (!engine_) return false;
  SipEngine* engine = engine_.get();
  stack_.Call([&] { member(*engine); });
  return true;
}

void LibreSipControl::Answer(int chan) {
  if (!ValidChannel(chan, "Answer")) return;
  if (!OnEngine([&](SipEngine& engine) { engine.Answer(chan); }))
    queue_.Push(ErrorEvent{chan, GT_ERR_CHANNEL_NOT_IN_OFFERED});
}

void LibreSipControl::CompleteConnection(int chan) {
  // The media start with the ACK; nothing is left to complete.
  ValidChannel(chan, "CompleteConnection");
}

void LibreSipControl::HangUp(int chan) {
  if (!ValidChannel(chan, "HangUp")) return;
  if (!OnEngine([&](SipEngine& engine) { engine.HangUp(chan); }))
    queue_.Push(ErrorEvent{chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED});
}

void LibreSipControl::StopAudio(int chan) {
  if (!ValidChannel(chan, "StopAudio")) return;
  OnEngine([&](SipEngine& engine) { engine.StopAudio(chan); });
}

void LibreSipControl::PlayFile(int chan, const std::string& path, int32_t offset) {
  if (!ValidChannel(chan, "PlayFile")) return;
  if (!OnEngine([&](SipEngine& engine) { engine.PlayFile(chan, path, offset); }))
    ReportPlayRefused(queue_, chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
}

void LibreSipControl::RecordFile(int chan, const std::string& path, int32_t offset) {
  if (!ValidChannel(chan, "RecordFile")) return;
  if (!OnEngine([&](SipEngine& engine) { engine.RecordFile(chan, path, offset); }))
    ReportRecordRefused(queue_, chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
}

void LibreSipControl::SendDtmf(int chan, std::string_view digits) {
  if (!ValidChannel(chan, "SendDtmf")) return;
  if (!OnEngine([&](SipEngine& engine) { engine.SendDtmf(chan, digits); }))
    ReportDtmfRefused(queue_, chan, std::string{digits});
}

void LibreSipControl::SetChannelEnabled(int chan, bool enabled) {
  if (!ValidChannel(chan, "SetChannelEnabled")) return;
  if (enabled_.size() <= static_cast<size_t>(chan)) enabled_.resize(static_cast<size_t>(chan) + 1, true);
  enabled_[static_cast<size_t>(chan)] = enabled;
  OnEngine([&](SipEngine& engine) { engine.SetChannelEnabled(chan, enabled); });
}

bool LibreSipControl::StopServer() {
  if (!engine_) return true;
  log_.Write(kLogInfo, "StopServer");
  stack_.Call([this] { engine_->BeginShutdown([this] { stack_.RequestStop(); }); });
  stack_.Join();
  engine_.reset();
  log_.Write(kLogInfo, "StopServer: stopped");
  return true;
}

bool LibreSipControl::Release() {
  StopServer();
  initialized_ = false;
  return true;
}

}  // namespace dk6::sip
