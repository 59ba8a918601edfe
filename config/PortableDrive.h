#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// Detection of a portable install: a vendor's USB-controller library reports the drive
// letters and the controller serial of the stick the program runs from. No such library
// exists on this platform, so the real provider is absent and the store behaves as when the
// library is missing; the detection itself is kept whole behind this interface.
namespace config {

class PortableDeviceProvider {
 public:
  virtual ~PortableDeviceProvider() = default;
  // The library and its "OTiDll_ReadDeviceInfo" function were found.
  virtual bool Load() = 0;
  // One call of the device-information function; false when it reports failure.
  virtual bool ReadDeviceInfo(std::string& text) = 0;
  virtual void Unload() = 0;
  // Whether "X:" names a removable drive.
  virtual bool IsRemovableDrive(const std::string& drive) = 0;
  // The pause between failed reads.
  virtual void Wait(std::chrono::milliseconds delay) = 0;
};

// The provider of this platform: none (a null pointer).
std::unique_ptr<PortableDeviceProvider> MakeSystemPortableProvider();

struct PortableInstall {
  std::string drive;  // "X:" or empty
  std::string id;     // "USB_" + the 16-character serial, or empty
};

// The text between the first "<name>" and the first "</name>" after it, trimmed; empty when
// either is missing or out of order.
std::string ExtractTagValue(std::string_view text, std::string_view name);

// Asks the provider up to three times (200 ms apart) for the device text and picks the first
// removable drive among its letters when the serial is 16 characters long.
PortableInstall DetectPortableDrive(PortableDeviceProvider* provider);

}  // namespace config
