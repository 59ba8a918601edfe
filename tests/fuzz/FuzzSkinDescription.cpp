// A skin description file ("QuentaPlayerSkin.ini") as a skin author or a broken download may
// write it: the loader with every element's values, and the skin checker's report of it.
#include <sstream>

#include "FuzzSupport.h"
#include "SkinChecker.h"
#include "SkinDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = fuzz::PrivateFolder() / "skin";
    std::filesystem::create_directories(f);
    return f;
  }();
  const std::filesystem::path file = folder / skin::kSkinFileName;
  fuzz::WriteFile(file, fuzz::AsText(data, size));

  skin::SkinDescription description;
  const bool loaded = description.LoadSkin(file.string());
  if (loaded != (description.status == 1)) fuzz::Broken("a load's result and status disagree");
  if (!loaded && description.status != -1) fuzz::Broken("a failed load changed the skin");

  std::ostringstream report;
  skin::CheckSkin(file.string(), report);
  return 0;
}
