// The broadcaster's schedule answers ("/player/schedule.asp"): the parser, and the schedule
// store loading all six lists from the answer and answering the programme display's question.
#include "FuzzSupport.h"
#include "ScheduleParser.h"
#include "ScheduleStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const ScheduleResponse response = ParseScheduleResponse(text);
  (void)response;

  CScheduleStore store(
      [text](const std::string&, std::string& out) {
        out.assign(text);
        return static_cast<long>(out.size());
      },
      [] { return LocalTime(std::chrono::local_days(std::chrono::year(2026) / 12 / 13)); });
  store.LoadSchedules();
  const LocalTime now = store.ServerNow();
  for (int channel = 0; channel < kScheduleChannels; ++channel)
    store.CurrentProgramme(channel, now);
  store.ServerClockOffsetDays();
  return 0;
}
