#pragma once

#include <string_view>

namespace platform {

// Whether `address` is an absolute http or https address with a host, read as it stands: no
// blanks or control characters, the scheme in any case. Addresses in the broadcaster's answers
// must say what they open or fetch; a bare host name would read as http elsewhere (see
// IsWebAddress), and curl would guess a scheme for one.
bool IsAbsoluteWebAddress(std::string_view address);

}  // namespace platform
