#pragma once

#include <string>

// Shortens the media player's status line for the player's status control: cut at the
// first ":" and append "...", then, when two single quotes remain, drop everything up to
// and including the second one and the blanks after it.
std::string ShortenStatus(const std::string& status);

// The status line shown: the status, the position when known, and 30 blanks so that a
// shorter text overwrites a longer one entirely.
std::string StatusLine(const std::string& status, const std::string& position);
