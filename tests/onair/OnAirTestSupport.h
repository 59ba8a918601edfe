/*
 * Shared helpers for the on-air tests: builders that let expected-effect tables read as the
 * effects themselves, a predicate for the effects a listener sees, and PrintTo overloads
 * googletest uses to print effects and now-playing items in failure messages.
 */
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ScriptCommandHandler.h"

// Effects written the way the tables read them.
inline ScriptEffect Log(const std::string& line) {
  return {ScriptEffect::Kind::Log, line};
}
inline ScriptEffect Notice(int kind, const std::string& text) {
  return {ScriptEffect::Kind::ShowNotice, text, kind};
}
inline ScriptEffect Flash(const std::string& url) {
  return {ScriptEffect::Kind::ShowFlash, url};
}
inline ScriptEffect Refresh() {
  return {ScriptEffect::Kind::RefreshProgrammeDisplay, {}};
}
inline ScriptEffect UpdateCheck() {
  return {ScriptEffect::Kind::RunUpdateCheck, {}};
}

inline bool Shows(const ScriptEffect& effect) {
  return effect.kind == ScriptEffect::Kind::ShowNotice ||
         effect.kind == ScriptEffect::Kind::ShowFlash;
}

inline void PrintTo(const ScriptEffect& effect, std::ostream* out) {
  // The array is indexed by the Kind value, so the names must stay in the order of the Kind
  // enumerators.
  static const char* const kNames[] = {"Log", "ShowNotice", "ShowFlash", "Refresh", "UpdateCheck"};
  *out << kNames[static_cast<int>(effect.kind)];
  if (effect.kind == ScriptEffect::Kind::ShowNotice) *out << "(" << effect.noticeKind << ")";
  // Long hostile texts would bury the difference.
  const std::string shown =
      effect.text.size() > 80 ? effect.text.substr(0, 80) + "..." : effect.text;
  // The text is cut to 80 characters plus an ellipsis; an empty text prints nothing after the
  // kind.
  if (!effect.text.empty()) *out << " \"" << shown << "\"";
}

inline void PrintTo(const NowPlayingItem& item, std::ostream* out) {
  *out << "{\"" << item.musicName << "\", \"" << item.detailLine << "\"}";
}
