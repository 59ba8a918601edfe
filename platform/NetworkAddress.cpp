/*
 * Picks the hardware address of the lowest-index interface that is not the loopback. It scans the
 * kernel's per-interface folders and reads only the first line of each attribute file.
 */
#include "NetworkAddress.h"

#include <cctype>
#include <climits>
#include <fstream>

namespace platform {
namespace {

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  // A missing or unreadable file gives an empty line.
  std::getline(in, line);
  return line;
}

// "aa:bb:cc" -> "AA-BB-CC"; empty when the text is not a colon-separated hex address.
std::string DashedUpperHex(const std::string& address) {
  std::string out;
  for (char c : address) {
    if (c == ':') {
      out += '-';
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      // One character that is neither a colon nor a hex digit rejects the whole address. For
      // example, "00:1a" gives "00-1A", while "00:1g" gives "".
      return {};
    }
  }
  return out;
}

}  // namespace

std::string FirstAdapterAddress(const std::filesystem::path& sysNet) {
  std::string best;
  long bestIndex = LONG_MAX;
  std::error_code ec;
  // ec keeps a missing folder from throwing. The loop then runs zero times and the all-zero
  // address is returned.
  for (const auto& entry : std::filesystem::directory_iterator(sysNet, ec)) {
    // Type 772 is the loopback device, whatever it is called.
    if (entry.path().filename() == "lo" || FirstLine(entry.path() / "type") == "772") continue;
    std::string address = DashedUpperHex(FirstLine(entry.path() / "address"));
    if (address.empty()) continue;
    // strtol gives 0 for an empty or non-numeric index, so such an interface sorts before all
    // others.
    long index = std::strtol(FirstLine(entry.path() / "ifindex").c_str(), nullptr, 10);
    // The strict comparison keeps the first-seen interface when two have the same index.
    if (index < bestIndex) {
      bestIndex = index;
      best = address;
    }
  }
  if (best.empty()) return "00-00-00-00-00-00";
  // Six bytes make exactly 17 characters, so a longer address keeps only its first six bytes.
  return best.substr(0, 17);
}

}  // namespace platform
