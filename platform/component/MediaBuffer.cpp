/*
 * Implements IMediaBuffer over either a vector it owns or caller memory, with the length checked
 * against the maximum on every SetLength.
 */
#include "MediaBuffer.h"

namespace component {

MediaBuffer::MediaBuffer(uint8_t* data, uint32_t length, uint32_t maxLength)
    : m_data(data), m_length(length), m_maxLength(maxLength) {}

MediaBuffer::MediaBuffer(uint32_t maxLength)
    : m_owned(maxLength), m_data(m_owned.data()), m_maxLength(maxLength) {}

ComPtr<MediaBuffer> MediaBuffer::Create(uint32_t maxLength) {
  return MakeObject<MediaBuffer>(maxLength);
}

ComPtr<MediaBuffer> MediaBuffer::Wrap(uint8_t* data, uint32_t length, uint32_t maxLength) {
  // The starting length is clamped: length 600 with maxLength 512 gives 512.
  return MakeObject<MediaBuffer>(data, length < maxLength ? length : maxLength, maxLength);
}

HRESULT MediaBuffer::SetLength(uint32_t length) {
  if (length > m_maxLength) return E_INVALIDARG;
  m_length = length;
  return S_OK;
}

HRESULT MediaBuffer::GetMaxLength(uint32_t* maxLength) {
  if (!maxLength) return E_POINTER;
  *maxLength = m_maxLength;
  return S_OK;
}

HRESULT MediaBuffer::GetBufferAndLength(uint8_t** buffer, uint32_t* length) {
  if (!buffer && !length) return E_POINTER;
  if (buffer) *buffer = m_data;
  if (length) *length = m_length;
  return S_OK;
}

}  // namespace component
