// The stream's script commands as the player decides them: the first line is the command
// type, the rest its parameter (fields separated by vertical tabs), decided for each
// combination of diagnostic mode and current channel the window may be in.
#include "FuzzSupport.h"
#include "ScriptCommandHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [type, param] = fuzz::SplitFirstLine(fuzz::AsText(data, size));

  if (const auto params = ParseScriptParams(param)) {
    if (params->title.empty()) fuzz::Broken("a parsed command has a blank title");
    if (params->channels.size() > kMaxListedChannels) fuzz::Broken("too many channels listed");
    IsRecipient(params->recipients, "listener_1");
  }

  const ScriptCommandHandler handler;
  for (const bool admin : {false, true}) {
    for (const ChannelIndex channel : {kNoChannel, ChannelIndex{0}, ChannelIndex{2}}) {
      NowPlayingStore store;
      const ScriptCommandContext context{admin, channel, "PRG1", "listener_1"};
      handler.OnScriptCommand(type, param, context, store);
    }
  }
  return 0;
}
