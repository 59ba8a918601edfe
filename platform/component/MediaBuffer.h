#pragma once

#include <cstdint>
#include <vector>

#include "ComObject.h"
#include "MediaObject.h"

namespace component {

// A media buffer for hosts and tests: either owning `maxLength` bytes of its own, or
// lending memory the caller owns (which must outlive every reference to the buffer).
class MediaBuffer final : public ComObject<IMediaBuffer> {
 public:
  static ComPtr<MediaBuffer> Create(uint32_t maxLength);
  static ComPtr<MediaBuffer> Wrap(uint8_t* data, uint32_t length, uint32_t maxLength);

  HRESULT SetLength(uint32_t length) override;
  HRESULT GetMaxLength(uint32_t* maxLength) override;
  HRESULT GetBufferAndLength(uint8_t** buffer, uint32_t* length) override;

  uint8_t* Data() { return m_data; }
  uint32_t Length() const { return m_length; }
  uint32_t MaxLength() const { return m_maxLength; }

  MediaBuffer(uint8_t* data, uint32_t length, uint32_t maxLength);
  explicit MediaBuffer(uint32_t maxLength);

 private:
  std::vector<uint8_t> m_owned;
  uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  uint32_t m_maxLength = 0;
};

}  // namespace component
