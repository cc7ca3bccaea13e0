// What the control reports when it cannot start a play, a record or a key
// string on a channel: the error, and the end event the user waits for, so
// that a channel waiting for it is released all the same.
#pragma once

#include <string>

#include "platform/sip/event_queue.h"

namespace dk6::sip {

inline void ReportPlayRefused(EventQueue& queue, int chan, int err_code) {
  queue.Push(ErrorEvent{chan, err_code});
  queue.Push(AudioStatusEvent{chan, kResPlay, kAudioIdle, 0});
}

inline void ReportRecordRefused(EventQueue& queue, int chan, int err_code) {
  queue.Push(ErrorEvent{chan, err_code});
  queue.Push(AudioStatusEvent{chan, kResRecord, kAudioIdle, 0});
}

inline void ReportDtmfRefused(EventQueue& queue, int chan, std::string digits) {
  queue.Push(ErrorEvent{chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED});
  queue.Push(DtmfDoneEvent{chan, kDtmfDoneCutShort, std::move(digits)});
}

}  // namespace dk6::sip
