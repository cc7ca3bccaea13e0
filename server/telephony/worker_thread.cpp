#include "server/telephony/worker_thread.h"

#include <utility>

namespace dk6 {

WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::SetEndNotification(EndNotification notification) {
  end_notification_ = std::move(notification);
}

void WorkerThread::Start() {
  if (started_.exchange(true)) return;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    started_.store(false);
    throw;
  }
}

void WorkerThread::Run() {
  // Bodies guard their own steps; whatever still escapes ends the thread
  // like a normal return, so the owner always hears of the end.
  try {
    Execute();
  } catch (...) {
  }
  try {
    if (end_notification_) end_notification_(*this);
  } catch (...) {
  }
  finished_.store(true);
}

}  // namespace dk6
