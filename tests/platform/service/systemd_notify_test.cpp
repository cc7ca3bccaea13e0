#include "platform/service/systemd_notify.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/os/unique_fd.h"
#include "platform/service/service_control.h"
#include "platform/service/service_runtime.h"
#include "tests/platform/service/runtime_fixture.h"
#include "tests/support/temp_folder.h"

namespace dk6::service {
namespace {

using Messages = std::vector<std::string>;

// A datagram socket bound to a name in NOTIFY_SOCKET's form.
class NotifyListener {
 public:
  explicit NotifyListener(const std::string& name) : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name.starts_with('@')) address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    bound_ = bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
  }
  bool bound() const { return bound_; }

  // Every datagram received so far.
  Messages Received() {
    Messages messages;
    char buffer[512];
    for (;;) {
      const ssize_t got = recv(fd_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (got < 0) break;
      messages.emplace_back(buffer, static_cast<size_t>(got));
    }
    return messages;
  }

 private:
  os::UniqueFd fd_;
  bool bound_ = false;
};

// NOTIFY_SOCKET for one test.
class NotifyEnvironment {
 public:
  explicit NotifyEnvironment(const std::string& name) { setenv("NOTIFY_SOCKET", name.c_str(), 1); }
  ~NotifyEnvironment() { unsetenv("NOTIFY_SOCKET"); }
  NotifyEnvironment(const NotifyEnvironment&) = delete;
  NotifyEnvironment& operator=(const NotifyEnvironment&) = delete;
};

std::vector<std::string> SocketNames(const dk6::testing::TempFolder& folder) {
  return {folder / "notify.sock", "@dk6test-notify-" + std::to_string(getpid())};
}

TEST(SystemdNotify, SendsOneDatagramToPathAndAbstractSockets) {
  dk6::testing::TempFolder folder;
  for (const std::string& name : SocketNames(folder)) {
    NotifyListener listener{name};
    ASSERT_TRUE(listener.bound()) << name;
    EXPECT_EQ(SendNotify(name, "STATUS=Waiting for an address"), 0) << name;
    EXPECT_EQ(SendNotify(name, "READY=1"), 0) << name;
    EXPECT_EQ(listener.Received(), (Messages{"STATUS=Waiting for an address", "READY=1"})) << name;
  }
}

TEST(SystemdNotify, ReportsNamesItCannotUse) {
  dk6::testing::TempFolder folder;
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {"relative/notify.sock", EINVAL},
      {"", EINVAL},
      {"/" + std::string(200, 'x'), ENAMETOOLONG},
      {folder / "nobody-listens.sock", ENOENT},
  };
  for (const auto& c : cases) EXPECT_EQ(SendNotify(c.name, "READY=1"), c.error) << c.name;
}

TEST(SystemdNotify, RunTellsReadyAndStoppingOnlyWhenTheServiceStarted) {
  dk6::testing::TempFolder folder;
  const struct {
    bool start_answer;
    std::deque<bool> stop_answers;
    Messages expected;
  } cases[] = {
      {true, {}, {"READY=1", "STOPPING=1"}},
      // A refused stop takes the stopping state back.
      {true, {false, true}, {"READY=1", "STOPPING=1", "READY=1", "STOPPING=1"}},
      {false, {}, {}},
  };
  for (const std::string& name : SocketNames(folder)) {
    for (const auto& c : cases) {
      NotifyListener listener{name};
      ASSERT_TRUE(listener.bound()) << name;
      const NotifyEnvironment environment{name};
      ServiceRuntime runtime{ServiceOptions{}};
      testing::RecordingService service{runtime, ""};
      service.start_answer = c.start_answer;
      service.stop_answers = c.stop_answers;
      service.body = [&] {
        while (!runtime.Terminated()) {
          runtime.Post(ControlRequest::Stop);
          runtime.ProcessRequests();
        }
      };
      runtime.Run(service);
      EXPECT_EQ(listener.Received(), c.expected) << name;
      unlink(name.c_str());
    }
  }
}

}  // namespace
}  // namespace dk6::service
