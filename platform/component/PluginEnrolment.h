#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Guid.h"

// The media player's list of DSP plug-ins in the registry store (current user root), written
// by a plug-in library's DllRegisterServer and read by the media player's plug-in host. An
// installation writes the same keys into the machine root, which the readers consult after
// the user's.
//
//   [Software\Microsoft\MediaPlayer\Objects\Effects\{class id}]
//     "Name"          string   name shown for the plug-in
//     "Description"   string
//     "UninstallPath" string   may be empty
//     "Priority"      dword    lower runs first
//     "Type"          string   plug-in type GUID; DSP plug-ins: kPluginTypeDsp
//   [...\Effects\{class id}\MediaTypes\0], [...\1], ...
//     "MajorType"     string   GUID, e.g. MEDIATYPE_Audio
//     "SubType"       string   GUID, e.g. MEDIASUBTYPE_PCM
//
// and the per-user switch, which the player flips:
//
//   [Software\Microsoft\MediaPlayer\MediaPlugins\DSPConfig\{class id}]
//     "Enabled"       string   "true" or "false"
//
// Enrolment creates the switch with "true" when it does not exist yet and keeps a value the
// listener chose; unenrolment removes both keys.
namespace component {

constexpr std::string_view kEffectsKey = "Software\\Microsoft\\MediaPlayer\\Objects\\Effects";
constexpr std::string_view kDspConfigKey =
    "Software\\Microsoft\\MediaPlayer\\MediaPlugins\\DSPConfig";
constexpr Guid kPluginTypeDsp = GuidLiteral("{6434BAEA-4954-498D-ABD5-2B07123E1F04}");

struct EnrolledMediaType {
  Guid majortype;
  Guid subtype;
  friend bool operator==(const EnrolledMediaType&, const EnrolledMediaType&) = default;
};

struct EnrolledDspPlugin {
  Guid clsid;
  std::string name;
  std::string description;
  std::string uninstallPath;
  uint32_t priority = 0;
  std::vector<EnrolledMediaType> mediaTypes;
  // The per-user switch reads "true" (ASCII case ignored).
  bool enabled = false;
};

// Every enrolled plug-in of type DSP, lowest priority number first (enrolment order among
// equals): the user's enrolments, then those of the machine root (written when the program
// was installed) for plug-ins the user has none of. Entries whose key is not a class id or
// whose type is not DSP are left out.
std::vector<EnrolledDspPlugin> ReadEnrolledDspPlugins();

// Writes the enrolment above (and the switch when missing); false when the store refused.
bool EnrolDspPlugin(const EnrolledDspPlugin& plugin);
// Removes the enrolment and the switch; true when both are gone.
bool UnenrolDspPlugin(const Guid& clsid);

// "...\DSPConfig\{class id}".
std::string DspConfigKeyPath(const Guid& clsid);
// The switch: the user's, else the machine root's; nothing when neither has it.
std::optional<bool> ReadDspEnabled(const Guid& clsid);

}  // namespace component
