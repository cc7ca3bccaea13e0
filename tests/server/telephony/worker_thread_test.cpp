#include "server/telephony/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tests/server/telephony/telephony_fixtures.h"

namespace dk6 {
namespace {

using testing::WaitUntil;

class ProbeThread final : public WorkerThread {
 public:
  ~ProbeThread() override { Join(); }

  std::atomic<int> runs{0};
  std::atomic<bool> throws{false};
  std::atomic<bool> wait_for_terminate{false};
  std::thread::id body_thread;

 protected:
  void Execute() override {
    body_thread = std::this_thread::get_id();
    ++runs;
    while (wait_for_terminate && !Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (throws) throw std::runtime_error("body failed");
  }
};

TEST(WorkerThreadTest, NeverStartedThreadNeverRunsAndGoesQuietly) {
  auto thread = std::make_unique<ProbeThread>();
  bool notified = false;
  thread->SetEndNotification([&](WorkerThread&) { notified = true; });
  EXPECT_FALSE(thread->Started());
  EXPECT_FALSE(thread->Finished());
  thread.reset();
  EXPECT_FALSE(notified);
}

TEST(WorkerThreadTest, EndNotificationRunsOnTheWorkerAfterTheBody) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "body throws" : "body returns");
    ProbeThread thread;
    thread.throws = throws;
    std::atomic<int> runs_seen{-1};
    std::thread::id notified_on;
    WorkerThread* notified_with = nullptr;
    thread.SetEndNotification([&](WorkerThread& ended) {
      runs_seen = thread.runs.load();
      notified_on = std::this_thread::get_id();
      notified_with = &ended;
    });
    thread.Start();
    thread.Start();  // a second start does nothing
    ASSERT_TRUE(WaitUntil([&] { return thread.Finished(); }));
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(runs_seen, 1);
    EXPECT_EQ(notified_with, &thread);
    EXPECT_EQ(notified_on, thread.body_thread);
    EXPECT_NE(notified_on, std::this_thread::get_id());
  }
}

TEST(WorkerThreadTest, TerminateIsSeenByTheBody) {
  ProbeThread thread;
  thread.wait_for_terminate = true;
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return thread.runs == 1; }));
  EXPECT_FALSE(thread.Finished());
  thread.Terminate();
  EXPECT_TRUE(thread.Terminated());
  ASSERT_TRUE(WaitUntil([&] { return thread.Finished(); }));
}

}  // namespace
}  // namespace dk6
