#pragma once

#include <cstdint>
#include <string_view>

// What the plug-in's property page decides, apart from its controls: how an edit's text is
// read, which values an apply accepts, and where they are kept.
namespace spoolax {

// The number at the start of an edit's text as the page reads it: blanks, an optional sign,
// then decimal digits up to the first other character. Text without digits reads 0; a
// number beyond 32 bits saturates.
int32_t LeadingNumber(std::string_view text);

struct PageValues {
  uint32_t delaySeconds = 0;
  int32_t mode = 0;
};

// Reads the ring length and mode texts. Both are judged taken unsigned, so "-1" is far out of
// range: a length above 2000 gives the string id of the length message, a mode of 2 or more
// that of the mode message; 0 when both are accepted and *values holds them.
int CheckPageValues(std::string_view delayText, std::string_view modeText, PageValues* values);

// The stored values the page shows without a plug-in object: "DelayTime" (300 when absent)
// and "Mode" (0 when absent).
PageValues StoredPageValues();
// Writes "DelayTime" and "Mode"; a store that refuses is ignored, as the page has nothing
// better to do than go on.
void StorePageValues(const PageValues& values);

}  // namespace spoolax
