#include "platform/sip/fake/fake_sip_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace dk6::sip {

namespace {

// Board, span and channel counts the server sets; their product is the
// channel count, 1 x 25 x 4 = 100 when they are not set.
struct CountKey {
  std::string_view name;
  int fallback;
};
constexpr CountKey kCountKeys[] = {
    {"gtsrv.sip.boardnum.per.server", 1},
    {"gtsrv.sip.spannum.per.board", 25},
    {"gtsrv.sip.channum.per.span", 4},
};

int PositiveOr(std::string_view text, int fallback) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return fallback;
  return value;
}

// Opens the file (flags as for open(2)) and gives its size in size; 0, or
// the errno of the failure (EINVAL when it is not a regular file). A FIFO
// must not block the open before the check refuses it.
int SizeOf(const std::string& path, int flags, int64_t& size) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  close(fd);
  size = st.st_size;
  return error;
}

// A missing file or folder is a bad name; anything else a failure of the
// operation.
int OpenError(int error, int failure_code) {
  return error == ENOENT || error == ENOTDIR ? GT_ERR_INVALID_FILE_NAME : failure_code;
}

void WriteAt(const std::string& path, int32_t offset, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

void PrintTo(const MemberCall& call, std::ostream* out) {
  *out << call.name << "(" << call.chan;
  for (const auto& arg : call.args) *out << ", \"" << arg << "\"";
  *out << ")";
}

// --- members ---

void FakeSipControl::SetEvents(SipEvents* events) {
  std::lock_guard lock{mutex_};
  events_ = events;
  Record("SetEvents", -1, {});
}

bool FakeSipControl::Initialize() {
  std::lock_guard lock{mutex_};
  Record("Initialize", -1, {});
  return true;
}

void FakeSipControl::SetConfigValue(std::string_view name, std::string_view value) {
  std::lock_guard lock{mutex_};
  config_.insert_or_assign(std::string{name}, std::string{value});
  Record("SetConfigValue", -1, {std::string{name}, std::string{value}});
}

std::string FakeSipControl::GetConfigValue(std::string_view name) {
  std::lock_guard lock{mutex_};
  Record("GetConfigValue", -1, {std::string{name}});
  auto found = config_.find(name);
  return found == config_.end() ? std::string{} : found->second;
}

bool FakeSipControl::StartServer() {
  std::lock_guard lock{mutex_};
  Record("StartServer", -1, {});
  return !fail_start_;
}

int FakeSipControl::ChannelCount() {
  std::lock_guard lock{mutex_};
  Record("ChannelCount", -1, {});
  return ChannelCountLocked();
}

void FakeSipControl::DeliverEvents() {
  std::unique_lock lock{mutex_};
  Record("DeliverEvents", -1, {});
  if (delivering_) return;  // a handler calling it: the outer call goes on
  delivering_ = true;
  // Only what was queued before this call; events queued by the handlers
  // wait for the next call, so a handler that always queues cannot spin.
  std::deque<Event> batch;
  batch.swap(queue_);
  for (Event& event : batch) {
    SipEvents* sink = events_;
    lock.unlock();
    if (sink) event.deliver(*sink);
    lock.lock();
  }
  delivering_ = false;
}

void FakeSipControl::Answer(int chan) {
  std::lock_guard lock{mutex_};
  Record("Answer", chan, {});
  if (!ValidChannel(chan)) return;
  Channel& channel = ChannelAt(chan);
  if (channel.state == CallState::kOffered) {
    channel.state = CallState::kAnswered;
  } else if (channel.state == CallState::kIdle) {
    Queue(chan, [chan](SipEvents& e) { e.OnRecvError(chan, GT_ERR_CHANNEL_NOT_IN_OFFERED); });
  }
}

void FakeSipControl::CompleteConnection(int chan) {
  std::lock_guard lock{mutex_};
  Record("CompleteConnection", chan, {});
  ValidChannel(chan);
}

void FakeSipControl::HangUp(int chan) {
  std::lock_guard lock{mutex_};
  Record("HangUp", chan, {});
  if (!ValidChannel(chan)) return;
  Channel& channel = ChannelAt(chan);
  if (channel.state == CallState::kIdle) {
    Queue(chan, [chan](SipEvents& e) { e.OnRecvError(chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED); });
    return;
  }
  EndCall(chan);
}

void FakeSipControl::StopAudio(int chan) {
  std::lock_guard lock{mutex_};
  Record("StopAudio", chan, {});
  if (!ValidChannel(chan)) return;
  EndOperations(chan);
}

void FakeSipControl::PlayFile(int chan, const std::string& path, int32_t offset) {
  std::lock_guard lock{mutex_};
  Record("PlayFile", chan, {path, std::to_string(offset)});
  if (!ValidChannel(chan)) return;
  Channel& channel = ChannelAt(chan);
  if (channel.state != CallState::kConnected) return Refuse(chan, kResPlay, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
  // The new play replaces the running one; an undelivered end of that one
  // must not be taken for the end of this one.
  channel.play.reset();
  DropAudioIdle(chan, kResPlay);
  int64_t size = 0;
  if (int error = SizeOf(path, O_RDONLY, size))
    return Refuse(chan, kResPlay, OpenError(error, GT_ERR_PLAY_AUDIO_FAILED));
  const int32_t start = std::max(offset, int32_t{0});
  if (start >= size) {
    QueueAudioIdle(chan, kResPlay, 0);
    return;
  }
  channel.play = Operation{path, start, 0, {}};
}

void FakeSipControl::RecordFile(int chan, const std::string& path, int32_t offset) {
  std::lock_guard lock{mutex_};
  Record("RecordFile", chan, {path, std::to_string(offset)});
  if (!ValidChannel(chan)) return;
  Channel& channel = ChannelAt(chan);
  if (channel.state != CallState::kConnected) return Refuse(chan, kResRecord, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
  // As for plays; the replaced record's audio still reaches its file.
  if (channel.record) WriteAt(channel.record->path, channel.record->offset, channel.record->recorded);
  channel.record.reset();
  DropAudioIdle(chan, kResRecord);
  int64_t size = 0;
  if (int error = SizeOf(path, O_WRONLY | O_CREAT, size))
    return Refuse(chan, kResRecord, OpenError(error, GT_ERR_RECORD_AUDIO_FAILED));
  // Never past the end (a gap would be filled with something that is not
  // silence); a negative offset appends.
  const auto end = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
  const int32_t start = offset < 0 ? end : std::min(offset, end);
  channel.record = Operation{path, start, 0, {}};
}

void FakeSipControl::SendDtmf(int chan, std::string_view digits) {
  std::lock_guard lock{mutex_};
  Record("SendDtmf", chan, {std::string{digits}});
  if (!ValidChannel(chan)) return;
  int reason = kDtmfDoneSent;
  if (ChannelAt(chan).state != CallState::kConnected) {
    Queue(chan, [chan](SipEvents& e) { e.OnRecvError(chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED); });
    reason = kDtmfDoneCutShort;
  }
  Queue(chan, [chan, reason, text = std::string{digits}](SipEvents& e) { e.OnDTMFDone(chan, reason, text); });
}

bool FakeSipControl::StopServer() {
  std::lock_guard lock{mutex_};
  Record("StopServer", -1, {});
  return true;
}

bool FakeSipControl::Release() {
  std::lock_guard lock{mutex_};
  Record("Release", -1, {});
  return true;
}

void FakeSipControl::SetChannelEnabled(int chan, bool enabled) {
  std::lock_guard lock{mutex_};
  Record("SetChannelEnabled", chan, {enabled ? "1" : "0"});
  if (!ValidChannel(chan)) return;
  ChannelAt(chan).enabled = enabled;
}

// --- inspection ---

std::vector<MemberCall> FakeSipControl::Calls() const {
  std::lock_guard lock{mutex_};
  return calls_;
}

std::vector<MemberCall> FakeSipControl::Calls(std::string_view name) const {
  std::lock_guard lock{mutex_};
  std::vector<MemberCall> found;
  for (const auto& call : calls_)
    if (call.name == name) found.push_back(call);
  return found;
}

std::vector<MemberCall> FakeSipControl::CallsOn(int chan) const {
  std::lock_guard lock{mutex_};
  std::vector<MemberCall> found;
  for (const auto& call : calls_)
    if (call.chan == chan) found.push_back(call);
  return found;
}

void FakeSipControl::ClearCalls() {
  std::lock_guard lock{mutex_};
  calls_.clear();
}

bool FakeSipControl::WaitForCalls(std::string_view name, int chan, size_t count,
                                  std::chrono::milliseconds timeout) const {
  std::unique_lock lock{mutex_};
  return called_.wait_for(lock, timeout, [&] {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const MemberCall& call) {
             return call.name == name && call.chan == chan;
           })) >= count;
  });
}

FakeSipControl::CallState FakeSipControl::StateOf(int chan) const {
  std::lock_guard lock{mutex_};
  const Channel* channel = FindChannel(chan);
  return channel ? channel->state : CallState::kIdle;
}

bool FakeSipControl::IsPlaying(int chan) const {
  std::lock_guard lock{mutex_};
  const Channel* channel = FindChannel(chan);
  return channel && channel->play;
}

bool FakeSipControl::IsRecording(int chan) const {
  std::lock_guard lock{mutex_};
  const Channel* channel = FindChannel(chan);
  return channel && channel->record;
}

bool FakeSipControl::IsEnabled(int chan) const {
  std::lock_guard lock{mutex_};
  const Channel* channel = FindChannel(chan);
  return !channel || channel->enabled;
}

size_t FakeSipControl::PendingEvents() const {
  std::lock_guard lock{mutex_};
  return queue_.size();
}

// --- scripting ---

void FakeSipControl::FailStartServer(bool fail) {
  std::lock_guard lock{mutex_};
  fail_start_ = fail;
}

bool FakeSipControl::OfferCall(int chan, const FakeCaller& caller) {
  std::lock_guard lock{mutex_};
  CheckScriptChannel(chan);
  Channel& channel = ChannelAt(chan);
  if (!channel.enabled || channel.state != CallState::kIdle) return false;
  channel.state = CallState::kOffered;
  Queue(chan, [chan, caller](SipEvents& e) {
    e.OnCallOffered(chan, caller.caller, caller.callee, caller.dest_addr, caller.via_addr, caller.ip_addr,
                    caller.ip_port);
  });
  return true;
}

void FakeSipControl::ConnectCall(int chan) {
  std::lock_guard lock{mutex_};
  CheckScriptChannel(chan);
  Channel& channel = ChannelAt(chan);
  if (channel.state != CallState::kAnswered)
    throw std::logic_error("ConnectCall: channel " + std::to_string(chan) + " has no answered call");
  channel.state = CallState::kConnected;
  Queue(chan, [chan](SipEvents& e) { e.OnCallConnected(chan); });
}

void FakeSipControl::RemoteHangUp(int chan) {
  std::lock_guard lock{mutex_};
  CheckScriptChannel(chan);
  Channel& channel = ChannelAt(chan);
  if (channel.state == CallState::kIdle)
    throw std::logic_error("RemoteHangUp: channel " + std::to_string(chan) + " has no call");
  EndCall(chan);
}

void FakeSipControl::FinishPlay(int chan) {
  std::lock_guard lock{mutex_};
  CheckScriptChannel(chan);
  Channel& channel = ChannelAt(chan);
  if (!channel.play) throw std::logic_error("FinishPlay: channel " + std::to_string(chan) + " plays nothing");
  const Operation& play = *channel.play;
  int64_t size = 0;
  const int64_t rest = SizeOf(play.path, O_RDONLY, size) == 0 ? size - play.offset : 0;
  channel.play.reset();
  QueueAudioIdle(chan, kResPlay, static_cast<int32_t>(std::clamp<int64_t>(rest, 0, INT32_MAX)));
}

void FakeSipControl::SetPlayedBytes(int chan, int32_t bytes) {
  std::lock_guard lock{mutex_};
  CheckScriptChannel(chan);
  Channel& channel = ChannelAt(chan);
  if (!channel.play) throw std::logic_error("SetPlayedBytes: channel " + std::to_string(chan) + " plays nothing");
  channel.play->played = bytes;
}

void FakeSipControl::SetRecordedAudio(int chan, std::string mu_law) {
  std::lock_guard lock{mutex_};
  CheckScriptChannel(chan);
  Channel& channel = ChannelAt(chan);
  if (!channel.record)
    throw std::logic_error("SetRecordedAudio: channel " + std::to_string(chan) + " records nothing");
  channel.record->recorded = std::move(mu_law);
}

void FakeSipControl::PressKey(int chan, char key, uint32_t down_ticks, uint32_t duration_ms) {
  const auto code = static_cast<uint16_t>(static_cast<unsigned char>(key));
  QueueDTMFKeyDown(chan, code, down_ticks);
  QueueDTMFKeyUp(chan, code, down_ticks + duration_ms);
}

std::string FakeSipControl::SendOutgoingPacket(int chan, std::string payload, int audio_fmt, uint16_t sequence,
                                               uint32_t timestamp) {
  SipEvents* sink = nullptr;
  {
    std::lock_guard lock{mutex_};
    sink = events_;
  }
  if (sink) {
    sink->OnRTPPacket(chan, 0, audio_fmt, sequence, timestamp, reinterpret_cast<uint8_t*>(payload.data()),
                      static_cast<int>(payload.size()));
  }
  return payload;
}

void FakeSipControl::QueueCallOffered(int chan, const FakeCaller& caller) {
  std::lock_guard lock{mutex_};
  Queue(chan, [chan, caller](SipEvents& e) {
    e.OnCallOffered(chan, caller.caller, caller.callee, caller.dest_addr, caller.via_addr, caller.ip_addr,
                    caller.ip_port);
  });
}

void FakeSipControl::QueueCallConnected(int chan) {
  std::lock_guard lock{mutex_};
  Queue(chan, [chan](SipEvents& e) { e.OnCallConnected(chan); });
}

void FakeSipControl::QueueCallIdle(int chan) {
  std::lock_guard lock{mutex_};
  Queue(chan, [chan](SipEvents& e) { e.OnCallIdle(chan); });
}

void FakeSipControl::QueueDTMFKeyDown(int chan, uint16_t key, uint32_t ticks) {
  std::lock_guard lock{mutex_};
  Queue(chan, [=](SipEvents& e) { e.OnDTMFKeyDown(chan, key, ticks); });
}

void FakeSipControl::QueueDTMFKeyUp(int chan, uint16_t key, uint32_t ticks) {
  std::lock_guard lock{mutex_};
  Queue(chan, [=](SipEvents& e) { e.OnDTMFKeyUp(chan, key, ticks); });
}

void FakeSipControl::QueueAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset) {
  std::lock_guard lock{mutex_};
  Queue(
      chan, [=](SipEvents& e) { e.OnAudioStatusEx(chan, res_type, status, byte_offset); },
      status == kAudioIdle ? res_type : 0);
}

void FakeSipControl::QueueRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence, uint32_t timestamp,
                                    std::string payload) {
  std::lock_guard lock{mutex_};
  Queue(chan, [=, payload = std::move(payload)](SipEvents& e) mutable {
    e.OnRTPPacket(chan, in_packet, audio_fmt, sequence, timestamp, reinterpret_cast<uint8_t*>(payload.data()),
                  static_cast<int>(payload.size()));
  });
}

void FakeSipControl::QueueRecvNoAudio(int chan, int reserved) {
  std::lock_guard lock{mutex_};
  Queue(chan, [=](SipEvents& e) { e.OnRecvNoAudio(chan, reserved); });
}

void FakeSipControl::QueueRecvError(int chan, int err_code) {
  std::lock_guard lock{mutex_};
  Queue(chan, [=](SipEvents& e) { e.OnRecvError(chan, err_code); });
}

void FakeSipControl::QueueRecvRegStatus(int account, int status, int64_t reg_unix_time) {
  std::lock_guard lock{mutex_};
  Queue(-1, [=](SipEvents& e) { e.OnRecvRegStatus(account, status, reg_unix_time); });
}

void FakeSipControl::QueueDTMFDone(int chan, int done_reason, std::string digits) {
  std::lock_guard lock{mutex_};
  Queue(chan, [=, digits = std::move(digits)](SipEvents& e) { e.OnDTMFDone(chan, done_reason, digits); });
}

void FakeSipControl::QueueRecvTimer(int chan) {
  std::lock_guard lock{mutex_};
  Queue(chan, [chan](SipEvents& e) { e.OnRecvTimer(chan); });
}

// --- internals (mutex_ held) ---

void FakeSipControl::Record(std::string name, int chan, std::vector<std::string> args) {
  calls_.push_back(MemberCall{std::move(name), chan, std::move(args)});
  called_.notify_all();
}

void FakeSipControl::Queue(int chan, std::function<void(SipEvents&)> deliver, int res_type) {
  queue_.push_back(Event{chan, res_type, std::move(deliver)});
}

void FakeSipControl::QueueAudioIdle(int chan, int res_type, int32_t byte_offset) {
  Queue(
      chan, [=](SipEvents& e) { e.OnAudioStatusEx(chan, res_type, kAudioIdle, byte_offset); }, res_type);
}

bool FakeSipControl::ValidChannel(int chan) {
  if (chan >= 0 && chan < ChannelCountLocked()) return true;
  Queue(chan, [chan](SipEvents& e) { e.OnRecvError(chan, GT_ERR_CHANNEL_INVALID); });
  return false;
}

FakeSipControl::Channel& FakeSipControl::ChannelAt(int chan) { return channels_[chan]; }

const FakeSipControl::Channel* FakeSipControl::FindChannel(int chan) const {
  auto found = channels_.find(chan);
  return found == channels_.end() ? nullptr : &found->second;
}

void FakeSipControl::CheckScriptChannel(int chan) const {
  if (chan < 0 || chan >= ChannelCountLocked())
    throw std::logic_error("no channel " + std::to_string(chan) + " in the fake SIP control");
}

void FakeSipControl::EndOperations(int chan) {
  Channel& channel = ChannelAt(chan);
  if (channel.play) QueueAudioIdle(chan, kResPlay, channel.play->played);
  if (channel.record) {
    const Operation& record = *channel.record;
    WriteAt(record.path, record.offset, record.recorded);
    QueueAudioIdle(chan, kResRecord, static_cast<int32_t>(record.recorded.size()));
  }
  channel.play.reset();
  channel.record.reset();
}

void FakeSipControl::EndCall(int chan) {
  ChannelAt(chan).state = CallState::kIdle;
  // The channel must see the line drop before the ends of the play or record
  // it cut short.
  Queue(chan, [chan](SipEvents& e) { e.OnCallIdle(chan); });
  EndOperations(chan);
}

void FakeSipControl::Refuse(int chan, int res_type, int err_code) {
  Queue(chan, [=](SipEvents& e) { e.OnRecvError(chan, err_code); });
  QueueAudioIdle(chan, res_type, 0);
}

void FakeSipControl::DropAudioIdle(int chan, int res_type) {
  std::erase_if(queue_, [&](const Event& event) { return event.chan == chan && event.res_type == res_type; });
}

int FakeSipControl::ChannelCountLocked() const {
  int64_t count = 1;
  for (const auto& key : kCountKeys) {
    auto found = config_.find(key.name);
    count *= found == config_.end() ? key.fallback : PositiveOr(found->second, key.fallback);
    count = std::min<int64_t>(count, INT32_MAX);
  }
  return static_cast<int>(count);
}

}  // namespace dk6::sip
