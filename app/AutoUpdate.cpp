#include "AutoUpdate.h"

#include <sys/stat.h>

#include "BroadcasterHosts.h"
#include "DiagnosticLog.h"
#include "DownloadFile.h"
#include "ProgramFiles.h"
#include "Shell.h"
#include "VersionInfo.h"

namespace {

bool NonEmptyFile(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0 &&
         !ec;
}

// A program downloaded into place has no execute permission yet; give it the same readers.
void MakeExecutable(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return;
  mode_t mode = st.st_mode;
  if (mode & S_IRUSR) mode |= S_IXUSR;
  if (mode & S_IRGRP) mode |= S_IXGRP;
  if (mode & S_IROTH) mode |= S_IXOTH;
  ::chmod(file.c_str(), mode & 07777);
}

}  // namespace

void ExecAutoUpdate(int logEnabled) {
  try {
    WriteLog("ExecAutoUpdate!!!  ", logEnabled);
    platform::StartProgram(CompanionPath());
  } catch (...) {
    // Nothing is reported when the companion cannot start.
  }
}

bool CompanionIsCurrent(const std::filesystem::path& companion) {
  if (!NonEmptyFile(companion)) return false;
  std::string version;
  // Without a version the comparison would read "equal" and a damaged file would be kept
  // (and started at every log-on) for ever; such a file is fetched again instead.
  if (!GetFileVersionString(companion, version)) return false;
  return CompareVersions(version, kLowestCompanionVersion) >= 0;
}

bool CheckCompanion(bool startFlag) {
  const std::filesystem::path companion = CompanionPath();
  if (CompanionIsCurrent(companion)) return false;

  // Without a configured update server there is nothing to ask (and no ".New" to leave).
  const std::string server = BroadcasterHosts().UpdateServer();
  if (server.empty()) return false;
  const short result = DownloadFile(server + kCompanionUpdatePath, companion.string(), "");
  if (result < 0 || companion.empty() || !NonEmptyFile(companion)) return false;
  MakeExecutable(companion);
  if (startFlag) return false;
  // Should the companion not start, this instance goes on rather than end with nothing
  // running.
  return platform::StartProgram(companion);
}
