#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The hardware address of the first network interface (in interface-index order) that is not
// the loopback, as upper-case hex bytes joined by "-" and cut to 17 characters
// ("00-1A-2B-3C-4D-5E"); "00-00-00-00-00-00" when there is none. `sysNet` is the kernel's
// interface list (/sys/class/net), given for tests.
std::string FirstAdapterAddress(const std::filesystem::path& sysNet = "/sys/class/net");

}  // namespace platform
