#include "ProgramFiles.h"

#include <string>

#include "ProgramPaths.h"

std::filesystem::path RewriteProgramFileName(const std::filesystem::path& program,
                                             std::string_view from, std::string_view to) {
  std::string name = program.filename().string();
  std::erase(name, '"');
  if (!from.empty()) {
    for (size_t pos = name.find(from); pos != std::string::npos;
         pos = name.find(from, pos + to.size()))
      name.replace(pos, from.size(), to);
  }
  std::string folder = program.parent_path().string();
  std::erase(folder, '"');
  return std::filesystem::path(folder) / name;
}

namespace {

// The player program as shipped in the program folder; the siblings are named after it
// whichever executable asks (the player itself, or a test).
std::filesystem::path ProgramInFolder() {
  return platform::ProgramFolder() / "tivel";
}

}  // namespace

std::filesystem::path CompanionPath() {
  return RewriteProgramFileName(ProgramInFolder(), "tivel", "tivelplayer2");
}

std::filesystem::path EndingPopupPath() {
  return RewriteProgramFileName(ProgramInFolder(), "tivel", "velumo");
}
