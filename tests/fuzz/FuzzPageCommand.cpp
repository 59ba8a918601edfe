// The commands a hosted page sends by navigating to "EVENT:…" addresses, and the script
// calls that carry page text back into a page.
#include "FuzzSupport.h"
#include "PageCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view address = fuzz::AsText(data, size);
  if (web::IsPageCommandAddress(address)) {
    const std::string_view command = web::CommandOfAddress(address);
    const web::PageCommand parsed = web::ParsePageCommand(command);
    if (parsed.kind == web::PageCommand::Kind::Home ||
        parsed.kind == web::PageCommand::Kind::ProgramId)
      web::PageCallScript(web::PageCall(parsed.function, {"PRG1", std::string(command)}));
  }
  web::ParsePageCommand(address);

  // The page's text as a call's arguments, split at line feeds.
  std::vector<std::string> arguments;
  std::string_view rest = address;
  while (!rest.empty() && arguments.size() < 8) {
    const auto [first, after] = fuzz::SplitFirstLine(rest);
    arguments.emplace_back(first);
    if (first.size() == rest.size()) break;
    rest = after;
  }
  const web::PageCall call("f", arguments);
  if (call.arguments.size() > web::PageCall::kMaxArguments) fuzz::Broken("too many arguments");
  web::PageCallScript(call);
  web::ScriptStringLiteral(address);
  return 0;
}
