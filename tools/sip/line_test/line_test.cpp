#include "tools/sip/line_test/line_test.h"

namespace dk6::linetest {

namespace {

std::string KeyText(uint16_t key) {
  return key >= 0x21 && key <= 0x7E ? std::string(1, static_cast<char>(key)) : "#" + std::to_string(key);
}

}  // namespace

LineTest::LineTest(sip::SipControl& control, std::string record_folder, std::string prompt, std::ostream& log)
    : control_{control}, record_folder_{std::move(record_folder)}, prompt_{std::move(prompt)}, log_{log} {}

std::string LineTest::Where(int chan) const {
  const int call = chan >= 0 && static_cast<size_t>(chan) < call_on_.size() ? call_on_[static_cast<size_t>(chan)] : 0;
  return "ch=" + std::to_string(chan) + " call=" + std::to_string(call);
}

std::string LineTest::RecordPath(int call) const { return record_folder_ + "/call-" + std::to_string(call) + ".ul"; }

void LineTest::OnCallOffered(int chan, const std::string& caller, const std::string& callee, const std::string&,
                             const std::string&, const std::string& ip_addr, int ip_port) {
  if (chan < 0) {
    log_ << "offered ch=" << chan << " refused" << std::endl;
    return;
  }
  if (static_cast<size_t>(chan) >= call_on_.size()) call_on_.resize(static_cast<size_t>(chan) + 1, 0);
  call_on_[static_cast<size_t>(chan)] = ++calls_;
  log_ << "offered " << Where(chan) << " caller=" << caller << " callee=" << callee << " from=" << ip_addr << ":"
       << ip_port << std::endl;
  control_.Answer(chan);
}

void LineTest::OnCallConnected(int chan) {
  const std::string file = RecordPath(chan >= 0 && static_cast<size_t>(chan) < call_on_.size()
                                          ? call_on_[static_cast<size_t>(chan)]
                                          : 0);
  log_ << "connected " << Where(chan) << " file=" << file << std::endl;
  control_.CompleteConnection(chan);
  control_.RecordFile(chan, file, 0);
  if (!prompt_.empty()) control_.PlayFile(chan, prompt_, 0);
}

void LineTest::OnCallIdle(int chan) { log_ << "idle " << Where(chan) << std::endl; }

void LineTest::OnDTMFKeyDown(int chan, uint16_t key, uint32_t ticks) {
  log_ << "keydown " << Where(chan) << " key=" << KeyText(key) << " ticks=" << ticks << std::endl;
}

void LineTest::OnDTMFKeyUp(int chan, uint16_t key, uint32_t ticks) {
  log_ << "keyup " << Where(chan) << " key=" << KeyText(key) << " ticks=" << ticks << std::endl;
}

void LineTest::OnAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset) {
  if (status != sip::kAudioIdle) return;
  log_ << (res_type == sip::kResRecord ? "recorded " : "played ") << Where(chan) << " bytes=" << byte_offset
       << std::endl;
}

// Packets come by the thousand per second; the load test does not log them.
void LineTest::OnRTPPacket(int, int, int, uint16_t, uint32_t, uint8_t*, int) {}

void LineTest::OnRecvNoAudio(int chan, int) { log_ << "noaudio " << Where(chan) << std::endl; }

void LineTest::OnRecvError(int chan, int err_code) {
  log_ << "error " << Where(chan) << " code=" << err_code << std::endl;
}

void LineTest::OnRecvRegStatus(int account, int status, int64_t) {
  log_ << "registration account=" << account << " status=" << status << std::endl;
}

void LineTest::OnDTMFDone(int, int, const std::string&) {}

void LineTest::OnRecvTimer(int) {}

}  // namespace dk6::linetest
