#pragma once

#include <string>

namespace platform {

// The running system's release text (the kernel's, "6.1.0-18-amd64"); "" when it cannot be
// asked. It stands where the error report's operating-system version stood.
std::string SystemReleaseText();

}  // namespace platform
