// The login service's answers: the check answer's meaning, the log request's answer (member
// texts and items), and the error report an unexpected answer becomes.
#include "FuzzSupport.h"
#include "LoginProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answer = fuzz::AsText(data, size);

  login::ClassifyCheckAnswer(answer);
  login::ReactionToFailedCheck(answer);

  const login::LogAnswer log = login::ParseLogAnswer(answer);
  for (const std::string& item : log.items) {
    if (item.empty()) fuzz::Broken("an empty item");
    std::string payload;
    login::ItemPayload(item, "SWF:", payload);
    login::ItemPayload(item, "URL:", payload);
  }

  const std::string cleaned = login::CleanErrorText(answer);
  if (cleaned.size() > login::kErrorTextLimit) fuzz::Broken("an error text over its limit");
  if (cleaned.find_first_of("&'") != std::string::npos)
    fuzz::Broken("an error text keeps a character the report cannot carry");
  login::ErrorReportUrl("http://127.0.0.1:8080", "listener_1", answer, 12345);
  login::Trimmed(answer);
  return 0;
}
