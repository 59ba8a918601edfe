// Version records of any file, as the update check reads them from a program it finds: the
// first record is found wherever it lies, and versions are compared as the update check does.
#include "FuzzSupport.h"
#include "VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = fuzz::PrivateFolder() / "program";
  const std::string_view bytes = fuzz::AsText(data, size);
  fuzz::WriteFile(file, bytes);
  ReadFixedFileVersion(file);
  std::string version = "unchanged";
  GetFileVersionString(file, version);

  // The same bytes as two version texts, compared both ways: the answers must be opposite.
  const auto [a, b] = fuzz::SplitFirstLine(bytes);
  const std::string left(a), right(b);
  const short forward = CompareVersions(left, right);
  const short backward = CompareVersions(right, left);
  if (forward != -backward) fuzz::Broken("versions compare both ways alike", bytes);
  return 0;
}
