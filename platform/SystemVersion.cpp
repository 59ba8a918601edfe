/*
 * Reads the kernel release from uname, empty when uname fails.
 */
#include "SystemVersion.h"

#include <sys/utsname.h>

namespace platform {

std::string SystemReleaseText() {
  utsname names{};
  if (::uname(&names) != 0) return {};
  return names.release;
}

}  // namespace platform
