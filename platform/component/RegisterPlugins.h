#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

// The registration repair of the player's start-up: when the hub cannot be created, the
// two component libraries beside the program register themselves again.
namespace component {

constexpr std::string_view kRegsvrProgramName = "regsvr";
constexpr std::string_view kGatewayLibraryName = "libgateway.so";
constexpr std::string_view kSpoolaxLibraryName = "libspoolax.so";

// How long the repair waits for both registrations together.
inline constexpr std::chrono::milliseconds kRegisterPluginsLimit{5000};

// Runs "regsvr /s <folder>/libgateway.so" and "regsvr /s <folder>/libspoolax.so", both with
// the regsvr of `programFolder` (no shell), and waits until both have ended, at most `limit`
// in all, so a creation right after finds what they registered. True when both ended within
// the limit with status 0; a run still going at the limit is left to finish on its own.
bool RegisterPlugins(const std::filesystem::path& programFolder,
                     std::chrono::milliseconds limit = kRegisterPluginsLimit);

}  // namespace component
