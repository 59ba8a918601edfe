#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "Unknown.h"

// The media-object interface: an audio transform with input and output streams, as the
// media player's plug-in host drives it. The host negotiates the types, allocates streaming
// resources, then alternates ProcessInput and ProcessOutput (repeating ProcessOutput while
// it reports DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE), and frees the resources at the end.
// Operations, flags and result codes are those of the original platform's media objects.
namespace component {

// 100-nanosecond units.
using ReferenceTime = int64_t;

constexpr Guid MEDIATYPE_Audio = GuidLiteral("{73647561-0000-0010-8000-00AA00389B71}");
constexpr Guid MEDIASUBTYPE_PCM = GuidLiteral("{00000001-0000-0010-8000-00AA00389B71}");
constexpr Guid MEDIASUBTYPE_IEEE_FLOAT = GuidLiteral("{00000003-0000-0010-8000-00AA00389B71}");
constexpr Guid FORMAT_WaveFormatEx = GuidLiteral("{05589F81-C356-11CE-BF01-00AA0055595A}");
// Sub-formats of the extensible wave format.
constexpr Guid KSDATAFORMAT_SUBTYPE_PCM = GuidLiteral("{00000001-0000-0010-8000-00AA00389B71}");
constexpr Guid KSDATAFORMAT_SUBTYPE_IEEE_FLOAT =
    GuidLiteral("{00000003-0000-0010-8000-00AA00389B71}");

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The wave format block exactly as it lies in a media type's format bytes (little-endian,
// packed): 18 bytes, followed by `cbSize` extra bytes.
#pragma pack(push, 1)
struct WaveFormatEx {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};
// The extensible form: 40 bytes, `Format.cbSize` 22.
struct WaveFormatExtensible {
  WaveFormatEx Format;
  uint16_t wValidBitsPerSample = 0;
  uint32_t dwChannelMask = 0;
  Guid SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);
static_assert(sizeof(WaveFormatExtensible) == 40);

// A media type. `format` holds the format block (for audio: a WaveFormatEx, possibly the
// extensible form); empty means no block. Copies are deep, so a copy is always safe to
// keep.
struct DmoMediaType {
  Guid majortype;
  Guid subtype;
  bool bFixedSizeSamples = false;
  bool bTemporalCompression = false;
  uint32_t lSampleSize = 0;
  Guid formattype;
  std::vector<uint8_t> format;

  friend bool operator==(const DmoMediaType&, const DmoMediaType&) = default;
};

// The wave format at the start of a type's format block, or nothing when the block is
// shorter than a WaveFormatEx. (Read by copy: the block has no alignment.)
inline std::optional<WaveFormatEx> WaveFormatOf(const DmoMediaType& type) {
  if (type.format.size() < sizeof(WaveFormatEx)) return std::nullopt;
  WaveFormatEx wave;
  std::memcpy(&wave, type.format.data(), sizeof wave);
  return wave;
}
inline std::optional<WaveFormatExtensible> WaveFormatExtensibleOf(const DmoMediaType& type) {
  if (type.format.size() < sizeof(WaveFormatExtensible)) return std::nullopt;
  WaveFormatExtensible wave;
  std::memcpy(&wave, type.format.data(), sizeof wave);
  return wave;
}

// An audio type with a PCM (tag 1) or, with `extensible`, a WAVE_FORMAT_EXTENSIBLE block
// whose sub-format is PCM; float when `isFloat` (tag 3, or the float sub-format).
DmoMediaType MakeAudioType(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample,
                           bool extensible = false, bool isFloat = false);

// A block of memory handed between the host and a media object.
struct IMediaBuffer : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{59EFF8B9-938C-4A26-82F2-95CB84CDC837}");

  // E_INVALIDARG when `length` exceeds the maximum length.
  virtual HRESULT SetLength(uint32_t length) = 0;
  virtual HRESULT GetMaxLength(uint32_t* maxLength) = 0;
  // Either pointer may be null when that value is not wanted (not both).
  virtual HRESULT GetBufferAndLength(uint8_t** buffer, uint32_t* length) = 0;
};

// Input buffer flags (ProcessInput).
constexpr uint32_t DMO_INPUT_DATA_BUFFERF_SYNCPOINT = 0x1;
constexpr uint32_t DMO_INPUT_DATA_BUFFERF_TIME = 0x2;
constexpr uint32_t DMO_INPUT_DATA_BUFFERF_TIMELENGTH = 0x4;

// Output buffer status flags (DmoOutputDataBuffer::dwStatus).
constexpr uint32_t DMO_OUTPUT_DATA_BUFFERF_SYNCPOINT = 0x1;
constexpr uint32_t DMO_OUTPUT_DATA_BUFFERF_TIME = 0x2;
constexpr uint32_t DMO_OUTPUT_DATA_BUFFERF_TIMELENGTH = 0x4;
constexpr uint32_t DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE = 0x01000000;

// ProcessOutput flags.
constexpr uint32_t DMO_PROCESS_OUTPUT_DISCARD_WHEN_NO_BUFFER = 0x1;

// GetInputStatus.
constexpr uint32_t DMO_INPUT_STATUSF_ACCEPT_DATA = 0x1;

// SetInputType / SetOutputType flags.
constexpr uint32_t DMO_SET_TYPEF_TEST_ONLY = 0x1;
constexpr uint32_t DMO_SET_TYPEF_CLEAR = 0x2;

// Stream info flags.
constexpr uint32_t DMO_INPUT_STREAMF_WHOLE_SAMPLES = 0x1;
constexpr uint32_t DMO_INPUT_STREAMF_SINGLE_SAMPLE_PER_BUFFER = 0x2;
constexpr uint32_t DMO_INPUT_STREAMF_FIXED_SAMPLE_SIZE = 0x4;
constexpr uint32_t DMO_INPUT_STREAMF_HOLDS_BUFFERS = 0x8;
constexpr uint32_t DMO_OUTPUT_STREAMF_WHOLE_SAMPLES = 0x1;
constexpr uint32_t DMO_OUTPUT_STREAMF_SINGLE_SAMPLE_PER_BUFFER = 0x2;
constexpr uint32_t DMO_OUTPUT_STREAMF_FIXED_SAMPLE_SIZE = 0x4;
constexpr uint32_t DMO_OUTPUT_STREAMF_DISCARDABLE = 0x8;
constexpr uint32_t DMO_OUTPUT_STREAMF_OPTIONAL = 0x10;

// One output stream's buffer for ProcessOutput. The object sets the buffer's length, the
// status flags and, with the matching flags, the time stamp and duration.
struct DmoOutputDataBuffer {
  IMediaBuffer* pBuffer = nullptr;
  uint32_t dwStatus = 0;
  ReferenceTime rtTimestamp = 0;
  ReferenceTime rtTimelength = 0;
};

struct IMediaObject : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{D8AD0F58-5494-4102-97C5-EC798E59BCF4}");

  virtual HRESULT GetStreamCount(uint32_t* inputStreams, uint32_t* outputStreams) = 0;
  virtual HRESULT GetInputStreamInfo(uint32_t inputStream, uint32_t* flags) = 0;
  virtual HRESULT GetOutputStreamInfo(uint32_t outputStream, uint32_t* flags) = 0;
  // The preferred types by index; DMO_E_NO_MORE_ITEMS past the last. A null `type` may be
  // refused with E_POINTER.
  virtual HRESULT GetInputType(uint32_t inputStream, uint32_t typeIndex, DmoMediaType* type) = 0;
  virtual HRESULT GetOutputType(uint32_t outputStream, uint32_t typeIndex, DmoMediaType* type) = 0;
  // `type` may be null only with DMO_SET_TYPEF_CLEAR.
  virtual HRESULT SetInputType(uint32_t inputStream, const DmoMediaType* type, uint32_t flags) = 0;
  virtual HRESULT SetOutputType(uint32_t outputStream, const DmoMediaType* type,
                                uint32_t flags) = 0;
  virtual HRESULT GetInputCurrentType(uint32_t inputStream, DmoMediaType* type) = 0;
  virtual HRESULT GetOutputCurrentType(uint32_t outputStream, DmoMediaType* type) = 0;
  virtual HRESULT GetInputSizeInfo(uint32_t inputStream, uint32_t* size, uint32_t* maxLookahead,
                                   uint32_t* alignment) = 0;
  virtual HRESULT GetOutputSizeInfo(uint32_t outputStream, uint32_t* size, uint32_t* alignment) = 0;
  virtual HRESULT GetInputMaxLatency(uint32_t inputStream, ReferenceTime* maxLatency) = 0;
  virtual HRESULT SetInputMaxLatency(uint32_t inputStream, ReferenceTime maxLatency) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT Discontinuity(uint32_t inputStream) = 0;
  virtual HRESULT AllocateStreamingResources() = 0;
  virtual HRESULT FreeStreamingResources() = 0;
  virtual HRESULT GetInputStatus(uint32_t inputStream, uint32_t* flags) = 0;
  // The object keeps a reference to `buffer` until it has consumed it.
  virtual HRESULT ProcessInput(uint32_t inputStream, IMediaBuffer* buffer, uint32_t flags,
                               ReferenceTime timestamp, ReferenceTime timelength) = 0;
  // `buffers` has `bufferCount` entries, one per output stream. S_FALSE: no output made.
  virtual HRESULT ProcessOutput(uint32_t flags, uint32_t bufferCount, DmoOutputDataBuffer* buffers,
                                uint32_t* status) = 0;
  virtual HRESULT Lock(int32_t lock) = 0;
};

}  // namespace component
