#pragma once

#include <filesystem>
#include <string>

// Keeping the companion launcher "tivelplayer2" present and current, and starting it.

inline constexpr char kLowestCompanionVersion[] = "3.0.0.3";
inline constexpr char kCompanionUpdatePath[] = "/Player/Update/tivelPlayer2.exe";

// Starts the companion (the program folder's tivelplayer2, no arguments) so that it can
// fetch and install a newer player; logs "ExecAutoUpdate!!!  " when `logEnabled` (the
// "ADMIN" setting). Failures are swallowed.
void ExecAutoUpdate(int logEnabled);

// True when `companion` is a non-empty file whose version record reads at least
// kLowestCompanionVersion. A file without a readable version counts as not current.
bool CompanionIsCurrent(const std::filesystem::path& companion);

// The start-up check: when the companion is missing, empty or too old it is downloaded from
// the update server's kCompanionUpdatePath into its place and made executable. When a
// download reported success, `startFlag` is false and a non-empty companion is in place, the
// companion is started and the result is true: this instance hands over and ends. In every
// other case the result is false and start-up goes on.
bool CheckCompanion(bool startFlag);
