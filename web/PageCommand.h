#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a hosted page asks of the program by navigating to an "EVENT:…" address, and how the
// program calls a page's script function. Plain logic: the page window turns a navigation
// into a PageCommand and carries it out.
namespace web {

// The longest command taken from an address; longer ones are dropped unread, so a page
// cannot make the program log or scan megabytes.
inline constexpr std::size_t kMaxPageCommandBytes = 64 * 1024;

struct PageCommand {
  enum class Kind {
    None,           // cancelled and logged, nothing more: "EVENT", "EXIT", unknown commands
    Drag,           // the owner (or parent) moves with the mouse
    MusicTab,       // owner's lower pane := music list, then its command 1019
    EditTab,        // owner's lower pane := story box, then its command 1019
    ViewRadio,      // owner's command 1017
    Home,           // page function `function`(programme home address)
    ProgramId,      // page function `function`(id, name, home address, "0")
    ViewRadioMode,  // message 2258 with wParam `viewRadioMode`
  };
  Kind kind = Kind::None;
  std::string function;
  int viewRadioMode = 0;
};

// Whether a navigation to `address` is a page command: its first five characters are
// "EVENT" in any case. Such navigations are always cancelled.
bool IsPageCommandAddress(std::string_view address);

// The command a page-command address carries: the address without its first six characters
// (the word and one separator); empty when nothing follows.
std::string_view CommandOfAddress(std::string_view address);

// The command table: whole commands first (DRAG in any case; EXIT, MUSICTAB, EDITTAB,
// VIEWRADIO exactly), then the name before the first ":" tested by prefix, in this order:
// HOME, PRGID, VIEWRADIO_OFF, VIEWRADIO_ON, VIEWRADIO_BBSON (case-sensitive). The value
// after the ":" names the page function of HOME and PRGID.
PageCommand ParsePageCommand(std::string_view command);

// A call of a page's script function: the name and its string arguments. An argument equal
// to "$empty$" is left out, so callers pass it for places they do not need; at most six
// arguments are taken.
struct PageCall {
  std::string function;
  std::vector<std::string> arguments;

  static constexpr std::size_t kMaxArguments = 6;
  static constexpr std::string_view kEmpty = "$empty$";

  PageCall() = default;
  PageCall(std::string name, std::vector<std::string> args);
  bool Empty() const { return function.empty(); }
  bool operator==(const PageCall&) const = default;
};

// A script expression whose value is `text`, exactly: the text travels as a JSON string
// literal, so nothing in it (quotes, backslashes, "</script>", any Unicode) can change the
// script around it. Text that is not valid UTF-8 arrives with U+FFFD in place of bad bytes.
std::string ScriptStringLiteral(std::string_view text);

// The script that makes the call in the page and evaluates to true when the function exists
// and returned without throwing. The name and arguments travel as JSON string literals, so
// no text of theirs (quotes, backslashes, "</script>", any Unicode) can change the script.
// Text that is not valid UTF-8 reaches the page with U+FFFD in place of the bad bytes.
std::string PageCallScript(const PageCall& call);

}  // namespace web
