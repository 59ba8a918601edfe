/*
 * Loads and saves the player's settings file. The constructor picks its folder (the portable drive
 * found once per process, else the config folder) and loads every key from a single read of the
 * file. SaveSettings writes the fields back one key at a time, each write rewriting the file
 * through the profile helpers; the single-key readers and writers go straight to the file and
 * bypass the fields. TurnOffRecForRun and ChooseOnUseRec keep a stored value so that a run-only
 * switch-off of "OnUseRec" is never saved.
 */
#include "PlayerConfig.h"

#include <cerrno>
#include <cstring>

#include <cstdio>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "ProgramPaths.h"

namespace {

constexpr char kSetting[] = "SETTING";
constexpr char kLogin[] = "LOGIN";
constexpr char kDynamicImage[] = "DYNAMIC_IMAGE";

// Found once per process; a later configuration object reuses a found install and probes
// again only when none was found, as the settings dialog's temporary copy expects.
config::PortableInstall& ProcessPortableInstall() {
  // A function-local static, built on first use and shared by every CPlayerConfig in the process.
  static config::PortableInstall install;
  return install;
}

std::string ProgramPathWithoutQuotes() {
  std::string path = platform::ProgramPath().string();
  std::erase(path, '"');
  return path;
}

}  // namespace

// Example: bytes 01 FF give "01FF" plus the checksum (0x01 + 0xFF) & 0xFF = 0x00, so "01FF00";
// four bytes always give ten hex digits.
std::string EncodeProfileStruct(const uint8_t* bytes, size_t size) {
  std::string out;
  unsigned sum = 0;
  char hex[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    out += hex;
    sum += bytes[i];
  }
  std::snprintf(hex, sizeof hex, "%02X", sum & 0xFFu);
  return out + hex;
}

CPlayerConfig::CPlayerConfig(std::unique_ptr<config::PortableDeviceProvider> provider) {
  config::PortableInstall& install = ProcessPortableInstall();
  // An empty id means the last probe found nothing, so a later object tries again with its own
  // provider.
  if (install.id.empty()) install = config::DetectPortableDrive(provider.get());
  PortableId = install.id;
  PortableDrive = install.drive;
  // The file name is the same either way; only the folder depends on whether a portable drive was
  // found.
  m_IniPath =
      (PortableDrive.empty() ? platform::ConfigFolder() : std::filesystem::path(PortableDrive)) /
      "Tivel.INI";
  LoadSettings();
}

std::string CPlayerConfig::ReadIniString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const {
  return config::ReadProfileString(m_IniPath, section, key, defaultValue);
}

int CPlayerConfig::ReadIniInt(const std::string& section, const std::string& key,
                              int defaultValue) const {
  return config::ReadProfileInt(m_IniPath, section, key, defaultValue);
}

void CPlayerConfig::WriteIniString(const std::string& section, const std::string& key,
                                   const std::string& value) const {
  config::WriteProfileString(m_IniPath, section, key, value);
}

void CPlayerConfig::WriteIniInt(const std::string& section, const std::string& key,
                                int value) const {
  WriteIniString(section, key, std::to_string(value));
}

void CPlayerConfig::WriteIniStrings(
    const std::string& section,
    const std::vector<std::pair<std::string, std::string>>& entries) const {
  config::WriteProfileStrings(m_IniPath, section, entries);
}

void CPlayerConfig::WriteInstanceHandle(uint32_t handle) const {
  // Low byte first: handle 0x12345678 is encoded as the bytes 78 56 34 12.
  const uint8_t bytes[4] = {static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8),
                            static_cast<uint8_t>(handle >> 16), static_cast<uint8_t>(handle >> 24)};
  WriteIniString(kSetting, "HANDLE", EncodeProfileStruct(bytes, sizeof bytes));
}

void CPlayerConfig::LoadSettings() {
  // The settings file is read once, so the load sees one consistent state of it.
  std::string text;
  // A missing file reads as defaults; one that cannot be read is reported and left alone.
  m_loadProblem.clear();
  // On kFailed the text is emptied, so every key below falls back to its default.
  if (platform::ReadFileForUpdate(m_IniPath, text, config::kProfileFileMax) ==
      platform::FileRead::kFailed) {
    m_loadProblem = "the settings file " + m_IniPath.string() + " cannot be read (" +
                    std::strerror(errno) + "); the defaults are used and the file is left as it is";
    text.clear();
  }
  auto shortKey = [&](const char* section, const char* key, int def) {
    // ProfileInt's 32-bit result is narrowed here: a file value of 70000 loads as 4464.
    return static_cast<int16_t>(config::ProfileInt(text, section, key, def));
  };
  auto intKey = [&](const char* section, const char* key, int def) {
    return config::ProfileInt(text, section, key, def);
  };
  auto stringKey = [&](const char* section, const char* key) {
    return config::ProfileValue(text, section, key, "");
  };

  MoveFree = shortKey(kSetting, "MOVEFREE", 0);
  Admin = shortKey(kSetting, "ADMIN", 0);
  OnCloseType = shortKey(kSetting, "OnCloseType", 0);
  OnUseRec = shortKey(kSetting, "OnUseRec", 0);
  OnTop = intKey(kSetting, "OnTop", 1);
  SelChannel = shortKey(kSetting, "SelChannel", 0);
  ShowType = shortKey(kSetting, "ShowType", 1);
  KivoMsg = shortKey(kSetting, "KivoMsg", 10);
  KivoMsg2 = shortKey(kSetting, "KivoMsg2", 1);
  // Ten seconds was the old default display time; it became forty.
  if (KivoMsg == 10) KivoMsg = 40;
  Playercx = intKey(kSetting, "Playercx", 0);
  Playercy = intKey(kSetting, "Playercy", 0);
  Id = stringKey(kLogin, "ID");
  Pw = stringKey(kLogin, "PW");
  Id2 = stringKey(kLogin, "ID2");
  Pw2 = stringKey(kLogin, "PW2");
  Sn = stringKey(kLogin, "SN");
  Save = intKey(kLogin, "SAVE", 0);
  Volume = intKey(kSetting, "Volume", 50);
  SelectSkinSet = stringKey(kDynamicImage, "SelectSkinSet");
  nTrans = intKey(kDynamicImage, "nTrans", 235);
  // An empty or missing ID marks the run as having no saved log-on.
  if (Id.empty()) NoSavedLogin = 1;
}

void CPlayerConfig::SaveSettings() {
  WriteIniInt(kSetting, "MOVEFREE", MoveFree);
  // Example: a stored 1 with a run-only 0 in memory writes 1; once ChooseOnUseRec has dropped the
  // stored value, the in-memory value is written.
  const bool offForRun = m_storedOnUseRec && OnUseRec == 0;
  WriteIniInt(kSetting, "OnUseRec", offForRun ? *m_storedOnUseRec : OnUseRec);
  WriteIniInt(kSetting, "OnCloseType", OnCloseType);
  WriteIniInt(kSetting, "OnTop", OnTop);
  WriteIniInt(kSetting, "SelChannel", SelChannel);
  WriteIniInt(kSetting, "ShowType", ShowType);
  WriteIniInt(kSetting, "KivoMsg", KivoMsg);
  WriteIniInt(kSetting, "KivoMsg2", KivoMsg2);
  WriteIniString(kSetting, "setup", ProgramPathWithoutQuotes());
  WriteIniString(kLogin, "ID", Id);
  WriteIniString(kLogin, "SN", Sn);
  WriteIniInt(kLogin, "SAVE", Save);
  WriteIniString(kLogin, "PW", Pw);
  // ID2 and PW2 are written only when non-empty, so an empty field never blanks a value already in
  // the file.
  if (!Id2.empty()) WriteIniString(kLogin, "ID2", Id2);
  if (!Pw2.empty()) WriteIniString(kLogin, "PW2", Pw2);
  WriteIniString(kDynamicImage, "SelectSkinSet", SelectSkinSet);
  WriteIniInt(kDynamicImage, "nTrans", nTrans);
}

void CPlayerConfig::TurnOffRecForRun() {
  // A second call keeps the first stored value, which is the listener's choice and not the 0 the
  // first call set.
  if (!m_storedOnUseRec) m_storedOnUseRec = OnUseRec;
  OnUseRec = 0;
}

void CPlayerConfig::ChooseOnUseRec(int16_t onUseRec) {
  // With the stored value gone, SaveSettings writes this value.
  m_storedOnUseRec.reset();
  OnUseRec = onUseRec;
}

void CPlayerConfig::SavePlayerPosition(int left, int top, int /*right*/, int /*bottom*/) {
  WriteIniInt(kSetting, "Playercx", left);
  WriteIniInt(kSetting, "Playercy", top);
  // Volume is written only here, never by SaveSettings.
  WriteIniInt(kSetting, "Volume", Volume);
  SaveSettings();
}
