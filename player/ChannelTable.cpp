/*
 * Builds a channel's stream address by stripping any scheme and trailing slashes from the
 * configured media server, then appending the channel's mount.
 */
#include "ChannelTable.h"

std::string ChannelStreamUrl(std::string_view mediaServer, int index) {
  if (!IsChannel(index)) return {};
  std::string_view host = mediaServer;
  if (size_t scheme = host.find("://"); scheme != std::string_view::npos)
    host.remove_prefix(scheme + 3);
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (host.empty()) return {};
  return "mms://" + std::string(host) + "/" + std::string(kChannels[index].streamName);
}
