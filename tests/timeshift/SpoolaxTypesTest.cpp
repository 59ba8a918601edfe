/*
 * Checks ValidateSpoolaxType on audio types built by MakeAudioType and patched through their wave
 * header. With no other side, it accepts PCM-tagged 8- or 16-bit and extensible 16-, 24- or 32-bit
 * integer audio. It rejects float, non-audio or non-wave types, short format blocks, zero fields,
 * other bit depths and unknown tags. Given the other side's type, it also requires the subtype,
 * tag, channels, rate, bits, average rate and alignment to match, while lSampleSize may differ.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "HResult.h"
#include "SpoolaxTypes.h"

using namespace component;

namespace {

// The defaults give 2 channels at 44 100 Hz, 16-bit, PCM tag.
DmoMediaType Pcm(uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16) {
  return MakeAudioType(channels, rate, bits);
}
// Always 2 channels at 48 000 Hz. The fourth argument asks for the extensible layout, and the
// fifth for float samples.
DmoMediaType Extensible(uint16_t bits, bool isFloat = false) {
  return MakeAudioType(2, 48000, bits, true, isFloat);
}
// Copies the wave header out of the format block, lets change edit it, and writes it back over the
// start of the block. Block length and the other fields are kept. WaveFormatOf must succeed on the
// type, since its result is dereferenced.
DmoMediaType WithWave(DmoMediaType type, const std::function<void(WaveFormatEx&)>& change) {
  WaveFormatEx wave = *WaveFormatOf(type);
  change(wave);
  std::memcpy(type.format.data(), &wave, sizeof wave);
  return type;
}

struct Case {
  const char* name;
  DmoMediaType type;
  HRESULT result;
};

TEST(SpoolaxTypes, ATypeOnItsOwn) {
  DmoMediaType video = Pcm();
  video.majortype = GuidLiteral("{73646976-0000-0010-8000-00AA00389B71}");
  DmoMediaType otherFormat = Pcm();
  otherFormat.formattype = GuidLiteral("{05589F80-C356-11CE-BF01-00AA0055595A}");
  // One byte shorter than the 18-byte header the "cut to 18 bytes" case keeps.
  DmoMediaType short17 = Pcm();
  short17.format.resize(17);
  DmoMediaType noBlock = Pcm();
  noBlock.format.clear();
  // Only the plain header is left of an extensible type.
  DmoMediaType truncatedExtensible = Extensible(24);
  truncatedExtensible.format.resize(sizeof(WaveFormatEx));
  // Checked alone, the subtype is not compared with the PCM tag, so this one passes.
  DmoMediaType floatSubtypePcmTag = Pcm();
  floatSubtypePcmTag.subtype = MEDIASUBTYPE_IEEE_FLOAT;

  const Case cases[] = {
      {"PCM 16-bit stereo", Pcm(), S_OK},
      {"PCM 8-bit mono", Pcm(1, 8000, 8), S_OK},
      {"PCM tag with 24 bits", Pcm(2, 44100, 24), DMO_E_TYPE_NOT_ACCEPTED},
      {"PCM tag with 32 bits", Pcm(2, 44100, 32), DMO_E_TYPE_NOT_ACCEPTED},
      {"extensible PCM 16", Extensible(16), S_OK},
      {"extensible PCM 24", Extensible(24), S_OK},
      {"extensible PCM 32", Extensible(32), S_OK},
      {"extensible float", Extensible(32, true), DMO_E_TYPE_NOT_ACCEPTED},
      {"extensible cut to 18 bytes", truncatedExtensible, DMO_E_TYPE_NOT_ACCEPTED},
      {"float tag", MakeAudioType(2, 44100, 32, false, true), DMO_E_TYPE_NOT_ACCEPTED},
      {"not audio", video, DMO_E_TYPE_NOT_ACCEPTED},
      {"not a wave format", otherFormat, DMO_E_TYPE_NOT_ACCEPTED},
      {"block of 17 bytes", short17, DMO_E_TYPE_NOT_ACCEPTED},
      {"no block", noBlock, DMO_E_TYPE_NOT_ACCEPTED},
      {"no channels", WithWave(Pcm(), [](auto& w) { w.nChannels = 0; }), DMO_E_TYPE_NOT_ACCEPTED},
      {"no rate", WithWave(Pcm(), [](auto& w) { w.nSamplesPerSec = 0; }), DMO_E_TYPE_NOT_ACCEPTED},
      {"no average rate", WithWave(Pcm(), [](auto& w) { w.nAvgBytesPerSec = 0; }),
       DMO_E_TYPE_NOT_ACCEPTED},
      {"no alignment", WithWave(Pcm(), [](auto& w) { w.nBlockAlign = 0; }),
       DMO_E_TYPE_NOT_ACCEPTED},
      {"12 bits", WithWave(Pcm(), [](auto& w) { w.wBitsPerSample = 12; }), DMO_E_TYPE_NOT_ACCEPTED},
      {"unknown tag", WithWave(Pcm(), [](auto& w) { w.wFormatTag = 0x55; }),
       DMO_E_TYPE_NOT_ACCEPTED},
      {"subtype is not compared with PCM", floatSubtypePcmTag, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // nullptr means there is no other side to match.
    EXPECT_EQ(ValidateSpoolaxType(c.type, nullptr), c.result);
  }
}

TEST(SpoolaxTypes, ATypeMustMatchTheOtherSide) {
  const DmoMediaType other = Pcm();
  DmoMediaType otherSubtype = Pcm();
  otherSubtype.subtype = MEDIASUBTYPE_IEEE_FLOAT;
  DmoMediaType differentSampleSize = Pcm();
  // 99 only needs to differ from Pcm()'s own sample size.
  differentSampleSize.lSampleSize = 99;

  const Case cases[] = {
      {"same", Pcm(), S_OK},
      {"only the sample size differs", differentSampleSize, S_OK},
      {"rate", Pcm(2, 48000), DMO_E_TYPE_NOT_ACCEPTED},
      {"channels", Pcm(1, 44100), DMO_E_TYPE_NOT_ACCEPTED},
      {"bits", Pcm(2, 44100, 8), DMO_E_TYPE_NOT_ACCEPTED},
      {"subtype", otherSubtype, DMO_E_TYPE_NOT_ACCEPTED},
      {"tag", MakeAudioType(2, 44100, 16, true), DMO_E_TYPE_NOT_ACCEPTED},
      {"average rate", WithWave(Pcm(), [](auto& w) { w.nAvgBytesPerSec += 4; }),
       DMO_E_TYPE_NOT_ACCEPTED},
      {"alignment", WithWave(Pcm(), [](auto& w) { w.nBlockAlign = 8; }), DMO_E_TYPE_NOT_ACCEPTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidateSpoolaxType(c.type, &other), c.result);
  }
}

}  // namespace
