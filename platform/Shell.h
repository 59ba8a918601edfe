#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Starts a program detached from this process (no shell, so nothing in the path or the
// arguments is interpreted); its exit is never waited for. False when it could not start.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args = {});

}  // namespace platform
