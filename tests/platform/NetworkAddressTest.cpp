/*
 * Tests picking a hardware address from a folder laid out like the kernel's network folder, where
 * each interface is a subfolder holding address, ifindex and type files. The lo entries are
 * skipped, as are malformed addresses. The lowest index wins, and the answer is upper-case with
 * dashes.
 */
#include "NetworkAddress.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestFolder.h"

namespace {

// Builds one interface subfolder; type defaults to 1, and the lo entries here pass 772.
void AddInterface(const TestFolder& net, const std::string& name, const std::string& address,
                  int index, int type = 1) {
  auto dir = net / name;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "address") << address << "\n";
  std::ofstream(dir / "ifindex") << index << "\n";
  std::ofstream(dir / "type") << type << "\n";
}

TEST(NetworkAddress, FirstNonLoopbackInterfaceByIndex) {
  TestFolder net;
  AddInterface(net, "lo", "00:00:00:00:00:00", 1, 772);
  AddInterface(net, "wlan0", "aa:bb:cc:dd:ee:ff", 3);
  AddInterface(net, "eth0", "00:1a:2b:3c:4d:5e", 2);
  // eth0 has index 2 and wlan0 index 3, so eth0 wins even though it was added last.
  EXPECT_EQ(platform::FirstAdapterAddress(net.Path()), "00-1A-2B-3C-4D-5E");
}

TEST(NetworkAddress, NoAdapterGivesZeros) {
  TestFolder net;
  AddInterface(net, "lo", "00:00:00:00:00:00", 1, 772);
  AddInterface(net, "odd", "not an address", 2);
  EXPECT_EQ(platform::FirstAdapterAddress(net.Path()), "00-00-00-00-00-00");
  // A missing folder gives the same all-zero answer as a folder with no usable adapter.
  EXPECT_EQ(platform::FirstAdapterAddress(net / "missing"), "00-00-00-00-00-00");
}

TEST(NetworkAddress, LongHardwareAddressesAreCutTo17Characters) {
  TestFolder net;
  // Eight octets would give 23 characters; cut to 17, six octets remain.
  AddInterface(net, "ib0", "80:00:02:08:fe:80:00:00", 2);
  EXPECT_EQ(platform::FirstAdapterAddress(net.Path()), "80-00-02-08-FE-80");
}

}  // namespace
