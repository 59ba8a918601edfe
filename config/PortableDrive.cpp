/*
 * Reads the portable stick's drive letters and serial from a provider's tagged device text,
 * retrying the read, and turns them into the install's id and its first removable drive. The
 * system provider is null, so detection yields an empty install.
 */
#include "PortableDrive.h"

namespace config {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const char* blanks = " \t\r\n\v\f";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

}  // namespace

std::unique_ptr<PortableDeviceProvider> MakeSystemPortableProvider() {
  return nullptr;
}

std::string ExtractTagValue(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  size_t start = text.find(open);
  size_t end = text.find(close);
  if (start == std::string_view::npos || end == std::string_view::npos) return {};
  start += open.size();
  if (end < start) return {};
  return std::string(TrimBlanks(text.substr(start, end - start)));
}

PortableInstall DetectPortableDrive(PortableDeviceProvider* provider) {
  std::string letters;
  std::string serial;
  if (provider && provider->Load()) {
    std::string text;
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
      if (attempt > 0) provider->Wait(std::chrono::milliseconds(200));
      text.clear();
      ok = provider->ReadDeviceInfo(text);
    }
    if (ok) {
      letters = ExtractTagValue(text, "otidrive");
      serial = ExtractTagValue(text, "otisn");
    }
    provider->Unload();
  }

  PortableInstall install;
  // A serial of any other length, including none because there was no provider or the read failed,
  // gives an empty install; this return also keeps a null provider from being used below.
  if (serial.size() != 16) return install;
  install.id = "USB_" + serial;
  // Spaces between letters are skipped; for example, letters "D E" with only E removable give
  // drive "E:".
  for (char letter : letters) {
    if (letter == ' ') continue;
    std::string drive = std::string(1, letter) + ":";
    if (provider->IsRemovableDrive(drive)) {
      install.drive = drive;
      return install;
    }
  }
  // With no removable letter the id is dropped too, so a later configuration object probes again.
  return {};
}

}  // namespace config
