/*
 * Reads or writes the per-user XDG autostart entry that starts the companion launcher at log-on.
 * SetAutoRun first makes sure the autostart folder exists. It then either reads the Exec and
 * Hidden keys back, or rewrites the whole entry in one atomic replace. Switching off writes an
 * empty Exec with Hidden=true.
 */
#include "AutoRun.h"

#include <cstdlib>
#include <string>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "ProgramFiles.h"
#include "ProgramPaths.h"

namespace {

constexpr char kEntrySection[] = "Desktop Entry";

// Quotes a path for a desktop entry's Exec key, so that blanks and the entry format's
// reserved characters survive.
std::string QuoteExecArgument(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    // Example: /opt/a"b$c becomes "/opt/a\"b\$c", with outer quotes added around the whole path.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::filesystem::path AutoRunEntryPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts; an empty or relative value falls back to the home
  // folder's .config.
  std::filesystem::path base =
      (xdg && *xdg == '/') ? std::filesystem::path(xdg) : platform::HomeFolder() / ".config";
  return base / "autostart" / "tivelplayer2.desktop";
}

int SetAutoRun(int& state, bool query) {
  const std::filesystem::path entry = AutoRunEntryPath();
  std::error_code ec;
  // Errors here are ignored; the is_directory test below alone decides failure.
  std::filesystem::create_directories(entry.parent_path(), ec);
  if (!std::filesystem::is_directory(entry.parent_path(), ec)) {
    state = 0;
    return -1;
  }

  if (query) {
    std::string exec = config::ReadProfileString(entry, kEntrySection, "Exec", "");
    std::string hidden = config::ReadProfileString(entry, kEntrySection, "Hidden", "false");
    // A missing file reads Exec as "" and so gives 0; any Hidden value other than exactly "true"
    // leaves a non-empty Exec enabled.
    state = (!exec.empty() && hidden != "true") ? 1 : 0;
    return 1;
  }

  std::string contents =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Tivel\n"
      "Comment=Starts the Tivel radio player at log-on\n";
  if (state) {
    contents += "Exec=" + QuoteExecArgument(CompanionPath().string()) + "\n";
  } else {
    contents += "Exec=\nHidden=true\n";
  }
  if (!platform::WriteFileAtomically(entry, contents, 0644)) {
    state = 0;
    return -2;
  }
  return 1;
}
