// The broadcaster's answer to a story post, as the story box reads it: what the box shows,
// which addresses it opens (never more than its limit, never anything but web addresses) and
// the failure report.
#include "FuzzSupport.h"

#include "StoryBox.h"
#include "WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page = fuzz::AsText(data, size);

  story::StoryBox box([] { return std::string("FUZZKEY"); });
  const story::StoryContext context{"http://127.0.0.1:8080", "listener_1", "pw", "PRG1",
                                    "http://127.0.0.1:8080/home"};
  box.SendStory("Hello", context, 1000);

  const story::AnswerEffects effects = box.ReadAnswer(page);
  if (effects.openAddresses.size() > story::kMaxOpenedPerAnswer)
    fuzz::Broken("an answer opens too many addresses");
  for (const std::string& address : effects.openAddresses)
    if (!platform::IsAbsoluteWebAddress(address)) fuzz::Broken("an answer opens", address);
  if (effects.failureReportText)
    story::FailureReportUrl("http://127.0.0.1:8080", "listener_1", *effects.failureReportText,
                            1000);
  story::AnswerLogLine(page);
  box.IsSendable(page);
  box.OnFocusGained(page);
  return 0;
}
