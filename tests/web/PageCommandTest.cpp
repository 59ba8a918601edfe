/*
 * Fixes the page-command parsing rules in case tables. The tables cover which addresses count as
 * commands and what text follows the word, and how a command maps to a kind with its function name
 * and view-radio mode. They also cover where case matters, which prefixes win, how PageCall drops
 * "$empty$" placeholders and how many arguments it keeps.
 */
#include "PageCommand.h"

#include <gtest/gtest.h>

namespace {

using web::PageCommand;
using Kind = PageCommand::Kind;

// Five characters are compared without regard to case; only the text after the sixth character is
// carried.
TEST(PageCommand, AddressesStartingWithTheWordInAnyCaseAreCommands) {
  struct Case {
    const char* address;
    bool command;
    const char* carried;
  } const cases[] = {
      {"EVENT:DRAG", true, "DRAG"},
      {"event:drag", true, "drag"},
      {"Event:HOME:goHome", true, "HOME:goHome"},
      {"EVENT", true, ""},
      {"EVENT:", true, ""},
      // The word is compared, not the separator: the sixth character is dropped whatever it is.
      {"EVENTS:X", true, ":X"},
      {"EVEN", false, ""},
      {"http://example.com/EVENT:DRAG", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(web::IsPageCommandAddress(c.address), c.command);
    if (c.command) {
      // The carried text is checked only for addresses that are commands.
      EXPECT_EQ(web::CommandOfAddress(c.address), c.carried);
    }
  }
}

// Only DRAG ignores case. EXIT has no kind, and HOMEPAGE: yields its function like HOME:. A suffix
// on MUSICTAB or VIEWRADIO makes them unknown, and a HOME command of kMaxPageCommandBytes plus its
// prefix is rejected whole.
TEST(PageCommand, CommandTableWithItsCaseRulesAndPrefixOrder) {
  struct Case {
    std::string command;
    Kind kind;
    const char* function;
    int mode;
  } const cases[] = {
      {"DRAG", Kind::Drag, "", 0},
      {"drag", Kind::Drag, "", 0},
      {"dRaG", Kind::Drag, "", 0},
      {"EXIT", Kind::None, "", 0},
      {"MUSICTAB", Kind::MusicTab, "", 0},
      {"musictab", Kind::None, "", 0},
      {"EDITTAB", Kind::EditTab, "", 0},
      {"VIEWRADIO", Kind::ViewRadio, "", 0},
      {"viewradio", Kind::None, "", 0},
      {"HOME:goHome", Kind::Home, "goHome", 0},
      {"HOMEPAGE:x", Kind::Home, "x", 0},
      {"home:x", Kind::None, "", 0},
      {"HOME", Kind::Home, "", 0},
      {"HOME:a:b", Kind::Home, "a:b", 0},
      {"PRGID:showProgram", Kind::ProgramId, "showProgram", 0},
      {"VIEWRADIO_OFF", Kind::ViewRadioMode, "", 0},
      {"VIEWRADIO_ON", Kind::ViewRadioMode, "", 1},
      {"VIEWRADIO_ONLY:x", Kind::ViewRadioMode, "x", 1},
      {"VIEWRADIO_BBSON", Kind::ViewRadioMode, "", 2},
      {"VIEWRADIO:x", Kind::None, "", 0},
      {"MUSICTAB:x", Kind::None, "", 0},
      {"", Kind::None, "", 0},
      {"UNKNOWN", Kind::None, "", 0},
      {"HOME:" + std::string(web::kMaxPageCommandBytes, 'f'), Kind::None, "", 0},
  };
  for (const auto& c : cases) {
    // The trace is cut to 40 characters so the oversized case stays readable.
    SCOPED_TRACE(c.command.substr(0, 40));
    const PageCommand parsed = web::ParsePageCommand(c.command);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.function, c.function);
    EXPECT_EQ(parsed.viewRadioMode, c.mode);
  }
}

// The placeholder match is case-sensitive and empty strings are kept; at most six arguments pass,
// counted after the placeholders are dropped.
TEST(PageCall, EmptyPlaceholdersAreDroppedAndLaterArgumentsMoveForward) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> passed;
  } const cases[] = {
      {{"a", "$empty$", "c"}, {"a", "c"}},
      {{"$empty$", "$empty$"}, {}},
      {{"1", "2", "3", "4", "5", "6", "7"}, {"1", "2", "3", "4", "5", "6"}},
      {{"$empty$", "1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5", "6"}},
      {{"$EMPTY$", ""}, {"$EMPTY$", ""}},
  };
  for (const auto& c : cases) {
    const web::PageCall call("f", c.given);
    EXPECT_EQ(call.arguments, c.passed);
  }
}

}  // namespace
