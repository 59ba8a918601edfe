/*
 * Reads page commands out of "EVENT" addresses and builds the script that calls a page function.
 * ParsePageCommand matches a command against two tables: whole commands first, then name prefixes.
 * PageCallScript wraps the name and arguments as JSON literals inside a function that reports
 * whether the call worked.
 */
#include "PageCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>

namespace web {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Both characters go through unsigned char, since toupper is undefined for negative
           // values other than EOF.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

struct WholeCommand {
  std::string_view text;
  PageCommand::Kind kind;
};
// DRAG is matched in any case before this table.
constexpr std::array kWholeCommands{
    WholeCommand{"EXIT", PageCommand::Kind::None},
    WholeCommand{"MUSICTAB", PageCommand::Kind::MusicTab},
    WholeCommand{"EDITTAB", PageCommand::Kind::EditTab},
    WholeCommand{"VIEWRADIO", PageCommand::Kind::ViewRadio},
};

struct PrefixCommand {
  std::string_view prefix;
  PageCommand::Kind kind;
  int viewRadioMode;
};
// Tested in this order, so VIEWRADIO_OFF is recognised before VIEWRADIO_ON.
constexpr std::array kPrefixCommands{
    PrefixCommand{"HOME", PageCommand::Kind::Home, 0},
    PrefixCommand{"PRGID", PageCommand::Kind::ProgramId, 0},
    PrefixCommand{"VIEWRADIO_OFF", PageCommand::Kind::ViewRadioMode, 0},
    PrefixCommand{"VIEWRADIO_ON", PageCommand::Kind::ViewRadioMode, 1},
    PrefixCommand{"VIEWRADIO_BBSON", PageCommand::Kind::ViewRadioMode, 2},
};

}  // namespace

bool IsPageCommandAddress(std::string_view address) {
  return address.size() >= 5 && EqualsIgnoringCase(address.substr(0, 5), "EVENT");
}

std::string_view CommandOfAddress(std::string_view address) {
  // Example: "EVENT:DRAG" gives "DRAG". "EVENT:" alone has six characters and gives an empty
  // command, which parses as None.
  return address.size() > 6 ? address.substr(6) : std::string_view();
}

PageCommand ParsePageCommand(std::string_view command) {
  PageCommand result;
  // Empty or over-long commands return None before any comparison.
  if (command.empty() || command.size() > kMaxPageCommandBytes) return result;
  if (EqualsIgnoringCase(command, "DRAG")) {
    result.kind = PageCommand::Kind::Drag;
    return result;
  }
  // EXIT is listed only so that the search ends with None, as it does for an unknown command.
  for (const auto& whole : kWholeCommands) {
    if (command == whole.text) {
      result.kind = whole.kind;
      return result;
    }
  }
  const auto colon = command.find(':');
  // Without a colon, substr(0, npos) takes the whole command as the name, and the value stays
  // empty.
  const std::string_view name = command.substr(0, colon);
  const std::string_view value =
      colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
  for (const auto& prefix : kPrefixCommands) {
    // The name only has to begin with the prefix: "HOMEPAGE:f" is Home with function "f".
    // "VIEWRADIO:x" matches no prefix and stays None.
    if (name.substr(0, prefix.prefix.size()) == prefix.prefix) {
      result.kind = prefix.kind;
      result.function = std::string(value);
      result.viewRadioMode = prefix.viewRadioMode;
      return result;
    }
  }
  return result;
}

PageCall::PageCall(std::string name, std::vector<std::string> args) : function(std::move(name)) {
  for (auto& arg : args) {
    // Placeholders are dropped before the count, so eight arguments including one "$empty$" keep
    // the first six of the other seven.
    if (arg == kEmpty) continue;
    if (arguments.size() == kMaxArguments) break;
    arguments.push_back(std::move(arg));
  }
}

std::string ScriptStringLiteral(std::string_view text) {
  // The only element of an array literal: JSON has no bare string text.
  const QJsonArray array{QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))};
  // Example: a"b becomes ["a\"b"][0].
  return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString() + "[0]";
}

std::string PageCallScript(const PageCall& call) {
  QJsonArray args;
  for (const auto& arg : call.arguments) args.append(QString::fromStdString(arg));
  // The arguments form one compact JSON array that becomes apply's argument list. Example: go with
  // 1 and x ends in (["go"][0], ["1","x"]).
  const QByteArray list = QJsonDocument(args).toJson(QJsonDocument::Compact);
  // Looked up on the page's global object, as the page's own script would call it; a
  // function that throws counts as a failed call.
  return "(function (name, args) {"
         "  var f = window[name];"
         "  if (typeof f !== 'function') return false;"
         "  try { f.apply(window, args); return true; } catch (e) { return false; }"
         "})(" +
         ScriptStringLiteral(call.function) + ", " + list.toStdString() + ")";
}

}  // namespace web
