#include "platform/os/host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace dk6::os {
namespace {

// Mount ids, parents and devices are as a kernel writes them; only the
// fields we read matter. Optional fields come in any number before " - ".
const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/share rw,relatime shared:5 - cifs //fileserver/dictation rw,vers=3.0\n"
    "31 22 8:17 / /mnt/share2 rw,relatime - ext4 /dev/sdb1 rw\n"
    "32 22 0:42 / /srv/nfs rw,relatime shared:7 master:2 - nfs4 nas01:/export/dk6 rw\n"
    "33 32 8:33 / /srv/nfs/local rw - ext4 /dev/sdc1 rw\n"
    "34 22 0:43 / /mnt/My\\040Share rw - smb3 \\134\\134winbox\\134Users rw\n"
    "35 22 8:49 / /mnt/over rw - ext4 /dev/sdd1 rw\n"
    "36 35 0:45 / /mnt/over rw - cifs //later/share/ rw\n"
    "37 22 0:46 / /mnt/v6 rw - nfs [fe80::1]:/exp rw\n"
    "38 22 0:47 / /mnt/fuse rw - fuse.sshfs user@host:/data rw\n"
    "not a mount line\n"
    "39 22 0:48 / /mnt/torn rw -";

TEST(RemoteSourceIn, NamesTheShareOfTheLongestMountHoldingThePath) {
  const struct {
    const char* path;
    const char* remote;
  } cases[] = {
      {"/mnt/share/Jobs/J1.wav", "//fileserver/dictation"},
      {"/mnt/share", "//fileserver/dictation"},
      {"/mnt/share2/Jobs", ""},  // a prefix, but not on a component boundary
      {"/mnt/sharex", ""},
      {"/srv/nfs/dk6/Jobs", "//nas01/export/dk6"},
      {"/srv/nfs/local/Jobs", ""},  // the longer, local mount wins
      {"/mnt/My Share/Jobs", "//winbox/Users"},
      {"/mnt/over/Jobs", "//later/share"},  // the later of two mounts on one point
      {"/mnt/v6/x", "//[fe80::1]/exp"},
      {"/mnt/fuse/x", ""},
      {"/mnt/torn/x", ""},
      {"/home/dk6", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoteSourceIn(kMountInfo, c.path), c.remote) << c.path;
  EXPECT_EQ(RemoteSourceIn("", "/mnt/share"), "");
}

TEST(Host, DescribesThisMachine) {
  const std::string name = ShortHostName();
  EXPECT_EQ(name.find('.'), std::string::npos) << name;

  const std::string ip = FirstNonLoopbackIPv4();
  if (!ip.empty()) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &address), 1) << ip;
    EXPECT_FALSE(ip.starts_with("127.")) << ip;
  }

  const std::string exe = ExecutablePath();
  EXPECT_TRUE(exe.starts_with("/")) << exe;
  EXPECT_TRUE(exe.ends_with("/platform_os_tests")) << exe;

  testing::TempFolder folder;
  const auto free = FreeDiskBytes(folder.path());
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  EXPECT_FALSE(FreeDiskBytes(folder / "missing/x"));
}

}  // namespace
}  // namespace dk6::os
