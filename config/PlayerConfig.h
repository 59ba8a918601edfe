#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PortableDrive.h"

// The player's settings: every key of "Tivel.INI" as a typed field that the rest of the
// program reads and changes directly, written back only at the fixed save points
// (SaveSettings, SavePlayerPosition) or by the single-key writers.
//
// Short fields are 16 bits wide like the settings they hold, so a larger file value is cut
// to 16 bits when loaded.
class CPlayerConfig {
 public:
  // Detects a portable install (through `provider`; none on this platform), computes the
  // settings path in ConfigFolder() and loads every key.
  explicit CPlayerConfig(std::unique_ptr<config::PortableDeviceProvider> provider =
                             config::MakeSystemPortableProvider());

  void LoadSettings();
  // Why the last load fell back to the defaults of a file that is there; empty when it did
  // not.
  const std::string& LoadProblem() const { return m_loadProblem; }
  void SaveSettings();
  // Writes "Playercx", "Playercy" and "Volume", then SaveSettings. Only left and top count.
  void SavePlayerPosition(int left, int top, int right, int bottom);
  // Time-shift off for this run only (the hub could not be made): "OnUseRec" is 0 in memory
  // while the file keeps the listener's choice.
  void TurnOffRecForRun();
  // The listener's own choice, which the file then keeps.
  void ChooseOnUseRec(int16_t onUseRec);

  std::string ReadIniString(const std::string& section, const std::string& key,
                            const std::string& defaultValue) const;
  int ReadIniInt(const std::string& section, const std::string& key, int defaultValue) const;
  // Failures are ignored, as every settings write's are.
  void WriteIniString(const std::string& section, const std::string& key,
                      const std::string& value) const;
  void WriteIniInt(const std::string& section, const std::string& key, int value) const;
  // Many keys of one section in one write of the file.
  void WriteIniStrings(const std::string& section,
                       const std::vector<std::pair<std::string, std::string>>& entries) const;

  // Writes "SETTING"/"HANDLE": the identifier of the running instance (here the process
  // id) in the ten-hex-digit struct form outside programs look for.
  void WriteInstanceHandle(uint32_t handle) const;

  const std::filesystem::path& IniPath() const { return m_IniPath; }

  // "SETTING"
  int16_t MoveFree = 0;
  int16_t Admin = 0;
  int16_t OnCloseType = 0;
  int16_t OnUseRec = 0;
  int OnTop = 1;
  int16_t SelChannel = 0;
  int16_t ShowType = 1;
  int16_t KivoMsg = 10;
  int16_t KivoMsg2 = 1;
  int Playercx = 0;
  int Playercy = 0;
  int Volume = 50;
  // "LOGIN"
  std::string Id;
  std::string Pw;
  std::string Id2;
  std::string Pw2;
  std::string Sn;
  int Save = 0;
  // "DYNAMIC_IMAGE"
  std::string SelectSkinSet;
  int nTrans = 235;

  // Runtime values, never written.
  int NoSavedLogin = 0;
  std::string UserId;
  // The two member texts of the last log-on's answer; the stream access token carries them.
  std::string MemberText1;
  std::string MemberText2;
  std::string PortableId;
  std::string PortableDrive;

 private:
  std::string m_loadProblem;
  std::filesystem::path m_IniPath;
  // The stored "OnUseRec" while it is off for this run only, else nothing.
  std::optional<int16_t> m_storedOnUseRec;
};

// The platform's struct encoding of a private-profile value: each byte as two upper-case
// hex digits, then one checksum byte (the low 8 bits of the bytes' sum), also in hex.
std::string EncodeProfileStruct(const uint8_t* bytes, size_t size);
