#include "VersionInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ProgramPaths.h"

namespace {

constexpr size_t kRecordPrefix = 16;  // signature, structure version, two version words
constexpr uint32_t kStructureVersion = 0x00010000;
// The signature's bytes as they lie in a file (0xFEEF04BD, little-endian).
constexpr unsigned char kSignatureBytes[4] = {0xBD, 0x04, 0xEF, 0xFE};

uint32_t ReadLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A record starts at `p` (with at least kRecordPrefix bytes): the signature, and the
// structure version that tells a record from the same four bytes met by chance.
bool RecordAt(const unsigned char* p) {
  return std::equal(std::begin(kSignatureBytes), std::end(kSignatureBytes), p) &&
         ReadLe32(p + 4) == kStructureVersion;
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

std::string FormatVersion(const FixedFileVersion& v, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<long>(v.mostSignificant >> 16),
                static_cast<long>(v.mostSignificant & 0xFFFF),
                static_cast<long>(v.leastSignificant >> 16),
                static_cast<long>(v.leastSignificant & 0xFFFF));
  return text;
}

// The decimal number at the start of `text` (0 when it starts with something else).
long LeadingNumber(const std::string& text, size_t pos) {
  long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;  // an absurd part stays a large one
  }
  return value;
}

std::string NormalizedVersion(std::string text) {
  std::erase(text, ' ');
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

}  // namespace

std::optional<FixedFileVersion> ReadFixedFileVersion(const std::filesystem::path& file) {
  FdCloser in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return std::nullopt;
  // Read in large pieces; the last kRecordPrefix - 1 bytes of a piece are kept so that a
  // record across two pieces is found.
  std::vector<unsigned char> buffer(1 << 20);
  size_t kept = 0;
  while (true) {
    const ssize_t n = ::read(in.fd, buffer.data() + kept, buffer.size() - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    const size_t filled = kept + static_cast<size_t>(n);
    if (filled >= kRecordPrefix) {
      const size_t last = filled - kRecordPrefix;
      for (size_t i = 0; i <= last; ++i) {
        if (buffer[i] == kSignatureBytes[0] && RecordAt(&buffer[i]))
          return FixedFileVersion{ReadLe32(&buffer[i + 8]), ReadLe32(&buffer[i + 12])};
      }
      kept = kRecordPrefix - 1;
      std::copy(buffer.begin() + static_cast<long>(filled - kept),
                buffer.begin() + static_cast<long>(filled), buffer.begin());
    } else {
      kept = filled;
    }
  }
}

int GetFileVersionString(const std::filesystem::path& file, std::string& out) {
  const auto version = ReadFixedFileVersion(file);
  if (!version) return 0;
  out = FormatVersion(*version, "%ld.%02ld.%02ld.%ld");
  return 1;
}

std::string GetOwnVersionString() {
  const auto version = ReadFixedFileVersion(platform::ProgramPath());
  return version ? FormatVersion(*version, "%ld.%ld.%ld.%ld") : std::string();
}

short CompareVersions(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return 0;
  const std::string left = NormalizedVersion(a);
  const std::string right = NormalizedVersion(b);
  size_t posLeft = 0;
  size_t posRight = 0;
  for (int part = 0; part < 4; ++part) {
    const long x = LeadingNumber(left, posLeft);
    const long y = LeadingNumber(right, posRight);
    if (x > y) return 1;
    if (x < y) return -1;
    // After the next "." from here; back to the start when there is none.
    const size_t dotLeft = left.find('.', posLeft);
    const size_t dotRight = right.find('.', posRight);
    posLeft = dotLeft == std::string::npos ? 0 : dotLeft + 1;
    posRight = dotRight == std::string::npos ? 0 : dotRight + 1;
  }
  return 0;
}
