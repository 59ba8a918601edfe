#pragma once

#include <filesystem>

// Run at log-on. The original platform's Run value "TivelPlayer2" becomes the XDG autostart
// entry "tivelplayer2.desktop" whose command is the companion launcher; an empty value is an
// entry marked Hidden=true, which reads back as not enabled. The entry is never deleted.
//
// With `query` set, `state` becomes 1 when the entry exists and is enabled, else 0.
// Otherwise the entry is written from `state`. Returns 1 on success, -1 when the autostart
// folder cannot be opened or created, -2 when the entry cannot be written; on failure
// `state` becomes 0.
int SetAutoRun(int& state, bool query);

// The autostart entry's path: $XDG_CONFIG_HOME/autostart (else ~/.config/autostart).
std::filesystem::path AutoRunEntryPath();
