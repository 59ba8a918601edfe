/*
 * Runs the program folder's regsvr silently on two libraries at once and waits for both under one
 * deadline.
 */
#include "RegisterPlugins.h"

#include <string>

#include "Shell.h"

namespace component {

bool RegisterPlugins(const std::filesystem::path& programFolder, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto regsvr = programFolder / kRegsvrProgramName;
  // Both run at once, as before; the registry store serialises their writes.
  const auto gateway =
      platform::ChildProgram::Start(regsvr, {"/s", (programFolder / kGatewayLibraryName).string()});
  const auto spoolax =
      platform::ChildProgram::Start(regsvr, {"/s", (programFolder / kSpoolaxLibraryName).string()});
  // Both waits share the deadline, so the second gets only the time left, and each runs even when
  // the other failed.
  const bool gatewayDone = gateway.EndedWell(deadline);
  const bool spoolaxDone = spoolax.EndedWell(deadline);
  return gatewayDone && spoolaxDone;
}

}  // namespace component
