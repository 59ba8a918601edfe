/*
 * Decides whether an audio media type is acceptable to the plug-in. AcceptedAlone checks a type on
 * its own; ValidateSpoolaxType adds a field-by-field comparison with the opposite stream's type
 * when one is given.
 */
#include "SpoolaxTypes.h"

using namespace component;

namespace {

bool SameWaveFields(const WaveFormatEx& a, const WaveFormatEx& b) {
  return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
         a.nSamplesPerSec == b.nSamplesPerSec && a.nAvgBytesPerSec == b.nAvgBytesPerSec &&
         a.nBlockAlign == b.nBlockAlign && a.wBitsPerSample == b.wBitsPerSample;
}

bool AcceptedAlone(const DmoMediaType& type) {
  if (type.majortype != MEDIATYPE_Audio || type.formattype != FORMAT_WaveFormatEx) return false;
  const auto wave = WaveFormatOf(type);
  if (!wave) return false;
  // Each of these fields must be non-zero for the type to be taken.
  if (!wave->nChannels || !wave->nSamplesPerSec || !wave->nAvgBytesPerSec || !wave->nBlockAlign) {
    return false;
  }
  const uint16_t bits = wave->wBitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  switch (wave->wFormatTag) {
    case WAVE_FORMAT_PCM:
      // With the plain PCM tag only 8 or 16 bits pass, so 24- or 32-bit audio must come with the
      // extensible tag.
      return bits == 8 || bits == 16;
    case WAVE_FORMAT_EXTENSIBLE: {
      // Without the whole extensible block there is no sub-format to check.
      const auto extensible = WaveFormatExtensibleOf(type);
      return extensible && extensible->SubFormat == KSDATAFORMAT_SUBTYPE_PCM;
    }
    default:
      return false;
  }
}

}  // namespace

HRESULT ValidateSpoolaxType(const DmoMediaType& type, const DmoMediaType* other) {
  if (!AcceptedAlone(type)) return DMO_E_TYPE_NOT_ACCEPTED;
  if (other) {
    // The other type is not itself run through AcceptedAlone; it only has to have a wave block and
    // match this type.
    const auto otherWave = WaveFormatOf(*other);
    if (type.majortype != other->majortype || type.subtype != other->subtype || !otherWave ||
        !SameWaveFields(*WaveFormatOf(type), *otherWave)) {
      return DMO_E_TYPE_NOT_ACCEPTED;
    }
  }
  return S_OK;
}
