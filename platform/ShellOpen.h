#pragma once

#include <functional>
#include <string>

namespace platform {

// Whether `address` may go to the desktop's opener: a web address, that is http or https with
// a host. A bare host name ("www.example.com") reads as http, as a browser's address bar reads
// it; a local path, "file:", "javascript:", "data:" and every other scheme are not web
// addresses.
bool IsWebAddress(const std::string& address);

// Opens a web address in the desktop's default browser, as the shell's "open" verb does.
// Addresses come from servers and skins, and the desktop would hand anything else to whatever
// program claims its scheme, so only web addresses are opened: anything else is refused with a
// warning in the process's log and a line to `log` when one is given (the diagnostic log).
// False when refused or when no handler took it.
bool OpenAddress(const std::string& address,
                 const std::function<void(const std::string&)>& log = {});

}  // namespace platform
