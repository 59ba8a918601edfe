/*
 * Checks how a portable install is found from a provider's device text. ExtractTagValue takes the
 * trimmed value of the first named tag pair. DetectPortableDrive loads the provider and reads the
 * text up to three times, 200 ms apart. It then picks the first listed drive that the provider
 * reports as removable and forms the id from a sixteen-character serial. FakeProvider records
 * reads, waits and unloading, so the tests check the calls made as well as the result.
 */
#include "PortableDrive.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using config::DetectPortableDrive;
using config::ExtractTagValue;

// One ExtractTagValue input: the text searched, the tag name, and the value expected back.
struct TagCase {
  const char* text;
  const char* name;
  const char* expected;
};

TEST(PortableDrive, ExtractTagValue) {
  // The cases show surrounding spaces are trimmed and only the first pair counts. A missing,
  // reversed or broken tag yields an empty string rather than an error.
  const TagCase cases[] = {
      {"<otisn> 0123456789ABCDEF </otisn>", "otisn", "0123456789ABCDEF"},
      {"x<otidrive>E F</otidrive>y<otidrive>G</otidrive>", "otidrive", "E F"},
      {"<otisn></otisn>", "otisn", ""},
      {"<otisn>abc", "otisn", ""},
      {"abc</otisn>", "otisn", ""},
      {"</otisn>abc<otisn>", "otisn", ""},
      {"<otisn\n>x</otisn>", "otisn", ""},
      {"", "otisn", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtractTagValue(c.text, c.name), c.expected);
  }
}

// A provider standing in for the vendor's library: fails a given number of reads first.
class FakeProvider : public config::PortableDeviceProvider {
 public:
  bool loads = true;
  int failuresBeforeSuccess = 0;
  std::string deviceText;
  std::set<std::string> removable;
  int reads = 0;
  int waits = 0;
  bool unloaded = false;

  bool Load() override { return loads; }
  // Every call is counted, so the first failuresBeforeSuccess reads fail and later ones return
  // deviceText. With 2, reads one and two fail and the third succeeds.
  bool ReadDeviceInfo(std::string& text) override {
    ++reads;
    if (reads <= failuresBeforeSuccess) return false;
    text = deviceText;
    return true;
  }
  void Unload() override { unloaded = true; }
  bool IsRemovableDrive(const std::string& drive) override { return removable.count(drive) != 0; }
  // The delay between tries must be exactly 200 ms, and each call is counted to check how many
  // retries happened.
  void Wait(std::chrono::milliseconds delay) override {
    EXPECT_EQ(delay.count(), 200);
    ++waits;
  }
};

constexpr char kDevice[] = "<otidrive>C E F</otidrive><otisn>0123456789ABCDEF</otisn>";

TEST(PortableDrive, FirstRemovableDriveOfASixteenCharacterSerial) {
  FakeProvider provider;
  provider.deviceText = kDevice;
  provider.removable = {"E:", "F:"};
  auto install = DetectPortableDrive(&provider);
  EXPECT_EQ(install.drive, "E:");
  EXPECT_EQ(install.id, "USB_0123456789ABCDEF");
  EXPECT_TRUE(provider.unloaded);
}

TEST(PortableDrive, ThreeTriesTwoHundredMillisecondsApart) {
  // Traced: 0 failures give 1 read and 0 waits, and 2 failures give 3 reads and 2 waits. With 3
  // failures all three tries are used, with 2 waits and no drive, since no wait follows the last
  // failed read.
  for (int failures : {0, 1, 2, 3}) {
    SCOPED_TRACE(failures);
    FakeProvider provider;
    provider.deviceText = kDevice;
    provider.removable = {"F:"};
    provider.failuresBeforeSuccess = failures;
    auto install = DetectPortableDrive(&provider);
    EXPECT_EQ(provider.reads, std::min(failures + 1, 3));
    EXPECT_EQ(provider.waits, std::min(failures, 2));
    EXPECT_EQ(install.drive, failures < 3 ? "F:" : "");
  }
}

// Each of these gives no install: a null provider, a provider that fails to load (and is then
// never read), a serial shorter than sixteen characters, and no removable drive.
TEST(PortableDrive, NoInstallWithoutLibrarySerialOrRemovableDrive) {
  EXPECT_EQ(DetectPortableDrive(nullptr).id, "");

  FakeProvider missing;
  missing.loads = false;
  EXPECT_EQ(DetectPortableDrive(&missing).id, "");
  EXPECT_EQ(missing.reads, 0);

  FakeProvider shortSerial;
  shortSerial.deviceText = "<otidrive>E</otidrive><otisn>012345</otisn>";
  shortSerial.removable = {"E:"};
  EXPECT_EQ(DetectPortableDrive(&shortSerial).drive, "");

  FakeProvider fixedOnly;
  fixedOnly.deviceText = kDevice;
  auto install = DetectPortableDrive(&fixedOnly);
  EXPECT_EQ(install.drive, "");
  EXPECT_EQ(install.id, "") << "the id is cleared when no drive qualifies";
}

}  // namespace
