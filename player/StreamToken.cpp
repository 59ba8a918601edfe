/*
 * Builds the stream access token from a vertical-tab-separated text of the user id, both keys and
 * the optional minute count. The text is preceded by its length byte and a 1 byte, and each text
 * byte is XORed with the table byte of the same index. GLib then Base64-encodes the record.
 * StreamTokenMinutes supplies the minute count from the local clock.
 */
#include "StreamToken.h"

#include <glib.h>

#include <memory>

const std::array<uint8_t, 256>& StreamTokenKeyTable() {
  // The table is built once, on the first call; the language makes this initialisation happen only
  // once, even across threads.
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned i = 0; i < t.size(); ++i)
      t[i] = static_cast<uint8_t>(((i * 73 + 41) & 0xFF) ^ 0x5A);
    return t;
  }();
  return table;
}

std::string BuildStreamToken(const StreamTokenInput& input) {
  // The separator after key2 stays even when no minute count follows.
  std::string plain =
      "KIVO\x0B" + input.userId + "\x0B" + input.key1 + "\x0B" + input.key2 + "\x0B";
  if (input.minutes) plain += std::to_string(*input.minutes);
  // One length byte carries the text, so it can hold at most 255 bytes.
  if (plain.size() > 255) plain.resize(255);

  std::string record;
  // The length byte and the 1 byte go in as they are, and key index i pairs with text byte i, not
  // with record byte i.
  record += static_cast<char>(plain.size());
  record += '\x01';
  const auto& key = StreamTokenKeyTable();
  for (size_t i = 0; i < plain.size(); ++i)
    record += static_cast<char>(static_cast<uint8_t>(plain[i]) ^ key[i]);

  std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(record.data()), record.size()), g_free);
  // unique_ptr returns GLib's string with g_free, and an empty or null encoding gives an empty
  // token.
  if (!encoded || !*encoded) return {};
  return "?" + std::string(encoded.get()) + "E";
}

int64_t StreamTokenMinutes(std::time_t now, double offsetDays) {
  std::tm epoch{};
  epoch.tm_year = 2006 - 1900;
  epoch.tm_mon = 0;
  epoch.tm_mday = 1;
  epoch.tm_isdst = -1;
  // mktime reads the epoch as local time, and tm_isdst -1 lets it decide whether daylight saving
  // applies.
  const double days = std::difftime(now, std::mktime(&epoch)) / 86400.0 + offsetDays;
  // The small addend keeps a whole minute that arrives as x.99999 from being lost.
  return static_cast<int64_t>(days * 1440.0 + 5.787037037037037e-06);
}
