// The web server's answer of the last script commands ("/SomItem.asp"), read and replayed
// through the script command decisions as at start-up.
#include "FuzzSupport.h"
#include "ScriptCommandHandler.h"
#include "SomItemAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const SomItemReplay replay = ParseSomItemAnswer(static_cast<long>(size), text);
  if (replay.commands.size() > kMaxReplayedCommands) fuzz::Broken("too many commands replayed");

  const ScriptCommandHandler handler;
  NowPlayingStore store;
  const ScriptCommandContext context{false, ChannelIndex{0}, "PRG1", "listener_1"};
  for (const player::ScriptCommandText& command : replay.commands)
    handler.OnScriptCommand(command.type, command.param, context, store);
  return 0;
}
