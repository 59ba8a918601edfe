/*
 * Builds an audio media type with a plain or extensible wave format block copied byte for byte
 * into the type's format.
 */
#include "MediaObject.h"

namespace component {

DmoMediaType MakeAudioType(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample,
                           bool extensible, bool isFloat) {
  DmoMediaType type;
  type.majortype = MEDIATYPE_Audio;
  type.subtype = isFloat ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
  type.formattype = FORMAT_WaveFormatEx;
  type.bFixedSizeSamples = true;
  WaveFormatExtensible wave;
  wave.Format.nChannels = channels;
  wave.Format.nSamplesPerSec = samplesPerSec;
  wave.Format.wBitsPerSample = bitsPerSample;
  // For 2 channels of 16 bits nBlockAlign is 4, and at 44100 Hz nAvgBytesPerSec is 176400; each
  // sample frame is one fixed-size sample.
  wave.Format.nBlockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
  wave.Format.nAvgBytesPerSec = samplesPerSec * wave.Format.nBlockAlign;
  type.lSampleSize = wave.Format.nBlockAlign;
  if (extensible) {
    wave.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // 40 - 18 = 22 extra bytes follow the base block; dwChannelMask stays 0.
    wave.Format.cbSize = sizeof(WaveFormatExtensible) - sizeof(WaveFormatEx);
    wave.wValidBitsPerSample = bitsPerSample;
    wave.SubFormat = isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
    type.format.resize(sizeof wave);
    std::memcpy(type.format.data(), &wave, sizeof wave);
  } else {
    wave.Format.wFormatTag = isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    type.format.resize(sizeof(WaveFormatEx));
    // Only the 18-byte base block is stored, with cbSize left 0.
    std::memcpy(type.format.data(), &wave.Format, sizeof(WaveFormatEx));
  }
  return type;
}

}  // namespace component
