#pragma once

#include <filesystem>
#include <string>

// Where the program and its files live on this platform. Every folder is computed from the
// environment when asked, so tests can point each one at a private place.
namespace platform {

// The running program file, from /proc/self/exe.
std::filesystem::path ProgramPath();

// The folder holding the program and everything shipped beside it (libraries, SKIN/,
// Logo/, broadcaster.ini). $TIVEL_PROGRAM_DIR overrides it for tests that load our
// libraries from a test executable elsewhere.
std::filesystem::path ProgramFolder();

// Settings and the registry store: $TIVEL_CONFIG_DIR, else $XDG_CONFIG_HOME/tivel, else
// ~/.config/tivel.
std::filesystem::path ConfigFolder();

// The diagnostic log: $XDG_STATE_HOME/tivel, else ~/.local/state/tivel.
std::filesystem::path StateFolder();

// The user's private runtime folder, $XDG_RUNTIME_DIR; empty when there is none.
std::filesystem::path UserRuntimeFolder();

// Caches that may be dropped at any time (the web pages' cache): $XDG_CACHE_HOME/tivel, else
// ~/.cache/tivel.
std::filesystem::path CacheFolder();

// Data the program keeps for the user (the web pages' cookies and storage):
// $XDG_DATA_HOME/tivel, else ~/.local/share/tivel.
std::filesystem::path DataFolder();

// $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path RuntimeFolder();

// $TMPDIR, else /tmp.
std::filesystem::path TempFolder();

// The user's home folder ($HOME, else the password database).
std::filesystem::path HomeFolder();

}  // namespace platform
