/*
 * Returns the portable id when it is non-empty, otherwise the first adapter address.
 */
#include "ComputerKey.h"

#include "NetworkAddress.h"

std::string ComputerKey(const std::string& portableId) {
  if (!portableId.empty()) return portableId;
  // Read once per process on first use and reused on every later call.
  static const std::string adapterAddress = platform::FirstAdapterAddress();
  return adapterAddress;
}
