#include "RegisterPlugins.h"

#include <string>

#include "Shell.h"

namespace component {

bool RegisterPlugins(const std::filesystem::path& programFolder) {
  const auto regsvr = programFolder / kRegsvrProgramName;
  bool gateway =
      platform::StartProgram(regsvr, {"/s", (programFolder / kGatewayLibraryName).string()});
  bool spoolax =
      platform::StartProgram(regsvr, {"/s", (programFolder / kSpoolaxLibraryName).string()});
  return gateway && spoolax;
}

}  // namespace component
