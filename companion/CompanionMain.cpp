// The companion launcher "tivelplayer2": started without arguments (by the player's update
// check, or at log-on), it starts the program folder's player and ends. The real launcher
// would first fetch and install a newer player here.
//
// The player is started with "/start", the flag that tells it not to hand over to the
// companion again: a player that cannot fetch a current companion would otherwise start this
// one, which would start the player, and so on.

#include "ProgramPaths.h"
#include "Shell.h"

int main() {
  const auto player = platform::ProgramFolder() / "tivel";
  return platform::StartProgram(player, {"/start"}) ? 0 : 1;
}
