#pragma once

#include <ostream>
#include <string>

namespace skin {

// The skin checker for skin authors: loads the skin at `target` (a skin folder or its
// description file) as the player would and reports its name, home address, text colour
// and, per element, rectangles, colour, tip, trailing-T flag and each picture's load result,
// then the values that fell back to defaults. Returns 0 when the skin loads, 1 otherwise.
int CheckSkin(const std::string& target, std::ostream& out);

}  // namespace skin
