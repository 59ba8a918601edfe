#pragma once

#include <filesystem>
#include <string_view>

// The programs shipped beside `tivel`, found by rewriting the running program's file name.
// Only the file name is rewritten: a folder whose name holds "tivel" stays as it is.

// `program` with every `from` in its file name replaced by `to`, double quotes removed.
std::filesystem::path RewriteProgramFileName(const std::filesystem::path& program,
                                             std::string_view from, std::string_view to);

// The companion launcher "tivelplayer2" beside the running program.
std::filesystem::path CompanionPath();
// The ending popup "velumo" beside the running program.
std::filesystem::path EndingPopupPath();
