#include "platform/sip/event_queue.h"

#include <gtest/gtest.h>

#include "tests/platform/sip/control_fixture.h"

namespace dk6::sip {
namespace {

using testing::EventLog;

TEST(EventQueueTest, EventsArriveInOrderAndThoseQueuedByHandlersWaitForTheNextDelivery) {
  EventQueue queue;
  EventLog sink;
  sink.on_event = [&](const testing::Event& e) {
    if (e.kind == "idle") queue.Push(AudioStatusEvent{e.chan, kResPlay, kAudioIdle, 7});
  };
  queue.Push(CallConnectedEvent{1});
  queue.Push(KeyEvent{1, true, '5', 10});
  queue.Push(CallIdleEvent{1});
  queue.Deliver(&sink);
  auto events = sink.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, "connected");
  EXPECT_EQ(events[1].kind, "down");
  EXPECT_EQ(events[1].a, '5');
  EXPECT_EQ(events[2].kind, "idle");
  EXPECT_EQ(queue.Size(), 1u);
  queue.Deliver(&sink);
  EXPECT_EQ(sink.Events().back().kind, "audio");
  EXPECT_EQ(sink.Events().back().c, 7);
}

TEST(EventQueueTest, AHandlerDeliveringAgainDoesNotOvertakeTheEventsStillWaiting) {
  EventQueue queue;
  EventLog sink;
  sink.on_event = [&](const testing::Event& e) {
    if (e.kind != "connected") return;
    queue.Push(CallIdleEvent{1});  // queued by the handler: after the key
    queue.Deliver(&sink);
  };
  queue.Push(CallConnectedEvent{1});
  queue.Push(KeyEvent{1, true, '5', 10});
  queue.Deliver(&sink);
  queue.Deliver(&sink);
  const auto events = sink.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, "connected");
  EXPECT_EQ(events[1].kind, "down");
  EXPECT_EQ(events[2].kind, "idle");
}

TEST(EventQueueTest, IncomingPacketsAreCoalescedPerChannelAndCarryTheLatestPacket) {
  EventQueue queue;
  EventLog sink;
  const uint8_t data[3] = {1, 2, 3};
  queue.PushIncomingPacket(0, kRtpFormatMuLaw, 1, 100, data, 3);
  queue.Push(CallIdleEvent{5});
  queue.PushIncomingPacket(0, kRtpFormatMuLaw, 2, 260, data, 2);
  queue.PushIncomingPacket(1, kRtpFormatMuLaw, 9, 900, data, 1);
  queue.Deliver(&sink);
  const auto events = sink.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, "in");
  EXPECT_EQ(events[0].b, 2);  // the latest packet of channel 0
  EXPECT_EQ(events[0].c, 2);
  EXPECT_EQ(events[1].kind, "idle");
  EXPECT_EQ(events[2].chan, 1);
}

TEST(EventQueueTest, ANewStartDropsOnlyTheUndeliveredIdleEventOfItsResource) {
  EventQueue queue;
  EventLog sink;
  queue.Push(AudioStatusEvent{2, kResPlay, kAudioIdle, 100});
  queue.Push(AudioStatusEvent{2, kResRecord, kAudioIdle, 200});
  queue.Push(AudioStatusEvent{3, kResPlay, kAudioIdle, 300});
  queue.DropAudioIdle(2, kResPlay);
  queue.Deliver(&sink);
  const auto events = sink.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].c, 200);
  EXPECT_EQ(events[1].c, 300);
  queue.Push(CallIdleEvent{1});
  queue.Deliver(nullptr);  // no sink: dropped without harm
  EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
}  // namespace dk6::sip
