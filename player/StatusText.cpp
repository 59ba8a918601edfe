/*
 * Trims the media player's status text for display and pads the shown line so it overwrites older
 * text.
 */
#include "StatusText.h"

std::string ShortenStatus(const std::string& status) {
  std::string text = status;
  if (size_t colon = text.find(':'); colon != std::string::npos)
    text = text.substr(0, colon) + "...";
  // For example, "Connecting 'host' now: x" becomes "Connecting 'host' now...", and then "now..."
  // once the quoted part and the blank are dropped.
  size_t first = text.find('\'');
  size_t second = first == std::string::npos ? first : text.find('\'', first + 1);
  if (second != std::string::npos) {
    text.erase(0, second + 1);
    // When only blanks follow the second quote, the text becomes empty.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of(' '));
  }
  return text;
}

std::string StatusLine(const std::string& status, const std::string& position) {
  const std::string blanks(30, ' ');
  return position.empty() ? status + blanks : status + " " + position + blanks;
}
