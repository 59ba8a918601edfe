#pragma once

#include <cstdint>
#include <span>

namespace skin {

// Little-endian reads with bounds checks for our own decoders: a read past the end sets
// `failed` and returns 0, so a decoder checks once after a group of reads.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data, size_t pos = 0) : m_data(data), m_pos(pos) {
    if (pos > data.size()) m_failed = true;
  }

  uint8_t U8() { return Has(1) ? m_data[m_pos++] : Fail(); }
  uint16_t U16() {
    if (!Has(2)) return Fail();
    uint16_t v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
    m_pos += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return Fail();
    uint32_t v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 |
                 uint32_t(m_data[m_pos + 2]) << 16 | uint32_t(m_data[m_pos + 3]) << 24;
    m_pos += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  void Skip(size_t count) {
    if (Has(count))
      m_pos += count;
    else
      Fail();
  }
  // The next `count` bytes, or an empty span (and failed) when there are fewer.
  std::span<const uint8_t> Bytes(size_t count) {
    if (!Has(count)) {
      Fail();
      return {};
    }
    auto part = m_data.subspan(m_pos, count);
    m_pos += count;
    return part;
  }

  bool Has(size_t count) const { return !m_failed && m_data.size() - m_pos >= count; }
  bool failed() const { return m_failed; }
  size_t pos() const { return m_pos; }
  size_t remaining() const { return m_failed ? 0 : m_data.size() - m_pos; }

 private:
  uint8_t Fail() {
    m_failed = true;
    return 0;
  }

  std::span<const uint8_t> m_data;
  size_t m_pos = 0;
  bool m_failed = false;
};

}  // namespace skin
