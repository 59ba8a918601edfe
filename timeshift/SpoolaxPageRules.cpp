/*
 * Turns the property page's edit texts into checked settings and moves those settings to and from
 * the current user's store. LeadingNumber reads a number, CheckPageValues applies the range limits
 * to both fields, and the store functions read and write "DelayTime" and "Mode" under
 * kSettingsKey.
 */
#include "SpoolaxPageRules.h"

#include <algorithm>
#include <limits>

#include "ISpoolax.h"
#include "RegistryStore.h"
#include "SpoolaxStrings.h"

namespace spoolax {

namespace {

constexpr uint32_t kMaxDelaySeconds = 2000;
constexpr uint32_t kModeCount = 2;
constexpr uint32_t kDefaultDelaySeconds = 300;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

int32_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  // One past the largest int32_t, so that "-2147483648" negates to exactly INT32_MIN. Clamping at
  // each digit also keeps value * 10 within int64_t; for example, "99999999999" stops at
  // 2147483648 and then reads as 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(kLimit, value * 10 + (text[i] - '0'));
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

int CheckPageValues(std::string_view delayText, std::string_view modeText, PageValues* values) {
  const int32_t delay = LeadingNumber(delayText);
  // The delay is checked first, so when both fields are out of range only the delay message is
  // returned.
  if (static_cast<uint32_t>(delay) > kMaxDelaySeconds) return kIdsDelayRange;
  const int32_t mode = LeadingNumber(modeText);
  if (static_cast<uint32_t>(mode) >= kModeCount) return kIdsLevelRange;
  // *values is written only on success; a rejected apply leaves it untouched.
  values->delaySeconds = static_cast<uint32_t>(delay);
  values->mode = mode;
  return 0;
}

PageValues StoredPageValues() {
  const auto& store = platform::RegistryStore::CurrentUser();
  PageValues values;
  values.delaySeconds = store.ReadDword(kSettingsKey, "DelayTime").value_or(kDefaultDelaySeconds);
  values.mode = static_cast<int32_t>(store.ReadDword(kSettingsKey, "Mode").value_or(0));
  return values;
}

void StorePageValues(const PageValues& values) {
  auto& store = platform::RegistryStore::CurrentUser();
  store.CreateKey(kSettingsKey);
  store.WriteDword(kSettingsKey, "DelayTime", values.delaySeconds);
  store.WriteDword(kSettingsKey, "Mode", static_cast<uint32_t>(values.mode));
}

}  // namespace spoolax
