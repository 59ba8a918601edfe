// A skin description file ("QuentaPlayerSkin.ini") as a skin author or a broken download may
// write it: the loader with every element's values. Every load decodes the built-in pictures
// of the elements the file leaves out, which bounds this target to some tens of inputs a
// second; the skin checker's report (a second load) is left out for that reason.
#include "FuzzSupport.h"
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
  if (loaded) {
    for (const char* key : {"SkinName", "SkinHomeUrl", "ProgramTextColor"})
      if (description.ReadSkinString("SKINDATA", key, "").size() > 1023)
        fuzz::Broken("a skin value longer than the limit");
  }
  return 0;
}
