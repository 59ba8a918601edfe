#pragma once

#include "HResult.h"
#include "MediaObject.h"

// Which audio types the plug-in takes. `type` is checked on its own (audio, wave format
// block of at least 18 bytes, non-zero channels, rate, average rate and block alignment,
// 8/16/24/32 bits, PCM tag for 8 and 16 bits or the extensible tag with the PCM
// sub-format), and, when `other` (the opposite stream's type) is set, must agree with it in
// major type, subtype and the six wave fields. S_OK or DMO_E_TYPE_NOT_ACCEPTED.
component::HRESULT ValidateSpoolaxType(const component::DmoMediaType& type,
                                       const component::DmoMediaType* other);
