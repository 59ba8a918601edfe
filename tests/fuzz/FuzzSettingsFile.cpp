// The settings file ("Tivel.INI") as any damaged or hostile file may hold it: the
// private-profile reader, and the player's settings loaded, saved and loaded again, which
// must give the same settings (a save loses nothing and the file it writes reads back).
#include <algorithm>
#include <cstdlib>

#include "FuzzSupport.h"
#include "PlayerConfig.h"
#include "PrivateProfile.h"

namespace {

struct Settings {
  int16_t moveFree, onCloseType, onUseRec, selChannel, showType, kivoMsg, kivoMsg2;
  int onTop, save, nTrans;
  std::string id, pw, id2, pw2, sn, skin;
  bool operator==(const Settings&) const = default;
};

Settings Taken(const CPlayerConfig& c) {
  return {c.MoveFree, c.OnCloseType, c.OnUseRec, c.SelChannel,   c.ShowType, c.KivoMsg,
          c.KivoMsg2, c.OnTop,       c.Save,     c.nTrans,       c.Id,       c.Pw,
          c.Id2,      c.Pw2,         c.Sn,       c.SelectSkinSet};
}

// A value as the writer keeps it: cut at its first line break (a lone "\r" inside a damaged
// file's line counts as one), then read back trimmed.
std::string AsWritten(std::string value) {
  value.resize(std::min(value.size(), value.find_first_of("\r\n")));
  const size_t end = value.find_last_not_of(" \t\r\n\v\f");
  value.resize(end == std::string::npos ? 0 : end + 1);
  return value;
}

Settings AsWritten(Settings s) {
  for (std::string* text : {&s.id, &s.pw, &s.id2, &s.pw2, &s.sn, &s.skin}) *text = AsWritten(*text);
  return s;
}

CPlayerConfig* g_config = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TIVEL_CONFIG_DIR", fuzz::PrivateFolder().c_str(), 1);
  g_config = new CPlayerConfig(config::MakeSystemPortableProvider());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  for (const char* key : {"ID", "PW", "SelectSkinSet", "Volume", "nTrans", "MOVEFREE"}) {
    for (const char* section : {"SETTING", "LOGIN", "DYNAMIC_IMAGE"}) {
      const std::string value = config::ProfileValue(text, section, key, "default");
      if (value.size() > config::kProfileValueMax) fuzz::Broken("a value longer than the limit");
      config::ProfileInt(text, section, key, -7);
    }
  }

  fuzz::WriteFile(g_config->IniPath(), text);
  g_config->LoadSettings();
  const Settings loaded = AsWritten(Taken(*g_config));
  g_config->SaveSettings();
  g_config->LoadSettings();
  if (!(Taken(*g_config) == loaded)) fuzz::Broken("settings changed by a save and a load");
  return 0;
}
