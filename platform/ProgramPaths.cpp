/*
 * Computes each folder from the environment at call time, accepting only absolute values. It falls
 * back to a fixed place under the home folder or the temporary folder. HomeFolder is the common
 * base of the fallbacks, and RuntimeFolder builds on UserRuntimeFolder and TempFolder.
 */
#include "ProgramPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads the same as one set to an empty string.
  return value ? std::string(value) : std::string();
}

// XDG says relative values are invalid and must be ignored.
std::filesystem::path EnvFolder(const char* name) {
  std::filesystem::path folder = Env(name);
  // An empty or relative value, such as "cache", gives an empty path, which every caller here
  // treats as unset.
  return folder.is_absolute() ? folder : std::filesystem::path();
}

}  // namespace

std::filesystem::path ProgramPath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // On error the path is empty, and ProgramFolder's parent_path of it is empty too.
  return ec ? std::filesystem::path() : path;
}

std::filesystem::path ProgramFolder() {
  if (auto dir = EnvFolder("TIVEL_PROGRAM_DIR"); !dir.empty()) return dir;
  return ProgramPath().parent_path();
}

std::filesystem::path HomeFolder() {
  if (auto home = EnvFolder("HOME"); !home.empty()) return home;
  // The password database is asked only when HOME is unset or relative. "/" is the last resort, so
  // the result is never empty.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::filesystem::path ConfigFolder() {
  if (auto dir = EnvFolder("TIVEL_CONFIG_DIR"); !dir.empty()) return dir;
  // The override variable is used as it stands, while the XDG base gets the program's subfolder
  // appended.
  if (auto dir = EnvFolder("XDG_CONFIG_HOME"); !dir.empty()) return dir / "tivel";
  return HomeFolder() / ".config" / "tivel";
}

std::filesystem::path StateFolder() {
  if (auto dir = EnvFolder("XDG_STATE_HOME"); !dir.empty()) return dir / "tivel";
  return HomeFolder() / ".local" / "state" / "tivel";
}

std::filesystem::path CacheFolder() {
  if (auto dir = EnvFolder("XDG_CACHE_HOME"); !dir.empty()) return dir / "tivel";
  return HomeFolder() / ".cache" / "tivel";
}

std::filesystem::path DataFolder() {
  if (auto dir = EnvFolder("XDG_DATA_HOME"); !dir.empty()) return dir / "tivel";
  return HomeFolder() / ".local" / "share" / "tivel";
}

std::filesystem::path UserRuntimeFolder() {
  // There is no fallback here: an empty result tells callers that no private per-user folder
  // exists, as DefaultInstanceLockPath relies on when it adds the user id in the shared temp
  // folder.
  return EnvFolder("XDG_RUNTIME_DIR");
}

std::filesystem::path RuntimeFolder() {
  if (auto dir = UserRuntimeFolder(); !dir.empty()) return dir;
  return TempFolder();
}

std::filesystem::path TempFolder() {
  if (auto dir = EnvFolder("TMPDIR"); !dir.empty()) return dir;
  return "/tmp";
}

}  // namespace platform
