#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The access token appended to a stream address: a record of the listener and the minute
// of the request, masked with a key table shared with the media server and Base64-encoded,
// as "?" + Base64 + "E". The media server refuses a stream request whose token does not
// decode.
struct StreamTokenInput {
  std::string userId;
  std::string key1;  // the first two member texts of the login service's answer
  std::string key2;
  // Whole minutes since 2006-01-01 00:00 local time at the server; empty while the server
  // clock offset is not known.
  std::optional<int64_t> minutes;
};

// The shared 256-byte key table: byte i is ((i * 73 + 41) mod 256) XOR 0x5A.
const std::array<uint8_t, 256>& StreamTokenKeyTable();

std::string BuildStreamToken(const StreamTokenInput& input);

// Minutes from 2006-01-01 00:00 local time to `now`, plus an offset in days (the server
// clock's lead over ours), computed in days as the media server expects.
int64_t StreamTokenMinutes(std::time_t now, double offsetDays);
