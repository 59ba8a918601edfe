#pragma once

#include <filesystem>
#include <string_view>

// The registration repair of the player's start-up: when the hub cannot be created, the
// two component libraries beside the program register themselves again.
namespace component {

constexpr std::string_view kRegsvrProgramName = "regsvr";
constexpr std::string_view kGatewayLibraryName = "libgateway.so";
constexpr std::string_view kSpoolaxLibraryName = "libspoolax.so";

// Runs "regsvr /s <folder>/libgateway.so" and then "regsvr /s <folder>/libspoolax.so",
// both with the regsvr of `programFolder`, detached, without waiting for them (so a
// creation right after may still find the classes missing). False when either could not
// be started.
bool RegisterPlugins(const std::filesystem::path& programFolder);

}  // namespace component
