#pragma once

#include <string>

namespace platform {

// Opens an address (web page, file) with the desktop's default handler, as the shell's
// "open" verb does. False when no handler took it.
bool OpenAddress(const std::string& address);

}  // namespace platform
