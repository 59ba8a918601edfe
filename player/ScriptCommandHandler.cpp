/*
 * Turns a script command, a type code plus a parameter string of up to five vertical-tab-separated
 * fields, into a list of effects for the player window. OnScriptCommand parses the fields with
 * ParseScriptParams, maps the type to a CommandKind with KindOf, and lets a Decision carry out
 * that kind against the listener's context. Now-playing commands update the NowPlayingStore in
 * place; notes, notices and animations become show effects for the channel being heard; the update
 * type asks for an update check. Log lines are effects too, kept in the order they arise.
 */
#include "ScriptCommandHandler.h"
#include "TextTrim.h"

#include <array>
#include <exception>

namespace {

// Splits the up to five fields of a parameter string.
constexpr char kSeparator = '\x0B';

enum class CommandKind { NowPlaying, PersonalNote, ProgrammeNote, NoticePage, Animation, Update };

// What a plain type asks of its fields beyond the three mandatory ones; the administrator
// variants ask nothing more.
enum class Requirement { None, Text, Title };

struct CommandType {
  std::string_view plain;
  std::string_view admin;
  CommandKind kind;
  Requirement requirement;
};

// A "9xxxx" administrator type is accepted only in an administrator context, and its requirement
// is skipped.
constexpr std::array<CommandType, 6> kCommandTypes = {{
    {"0001", "90001", CommandKind::NowPlaying, Requirement::None},
    {"0002", "90002", CommandKind::PersonalNote, Requirement::Text},
    {"0003", "90003", CommandKind::ProgrammeNote, Requirement::Title},
    {"0004", "90004", CommandKind::NoticePage, Requirement::Text},
    {"1001", "91001", CommandKind::Animation, Requirement::Text},
    {"9999", "99999", CommandKind::Update, Requirement::None},
}};
static_assert(kCommandTypes.size() == static_cast<size_t>(CommandKind::Update) + 1);

struct ScriptCode {
  std::string_view code;
  ChannelIndex channel;
};

// The channel table's codes and the older names the studio still sends.
constexpr std::array<ScriptCode, 6> kScriptCodes = {{
    {"VEXA", 0},
    {"MFM", 0},
    {"TOLO", 1},
    {"SFM", 1},
    {"RDUNA", 2},
    {"DUNA", 2},
}};
// The first code of each channel must equal the channel table's own code; the asserts keep them in
// step.
static_assert(kChannels[0].scriptCode == kScriptCodes[0].code &&
              kChannels[1].scriptCode == kScriptCodes[2].code &&
              kChannels[2].scriptCode == kScriptCodes[4].code);

// Upper case of the ASCII letters only: the bytes of other characters stay whole.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Characters that can form a user id in a recipient list; any other character ends an id.
bool IsIdChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == '@';
}

// Separator, separator becomes separator, blank, separator; the pass does not look back, so
// three in a row leave the third as it was.
std::string FillEmptyFields(std::string_view param) {
  // An empty text field between two separators thus arrives as a single blank, which passes
  // Requirement::Text.
  std::string out;
  out.reserve(param.size() + param.size() / 2);
  for (size_t i = 0; i < param.size(); ++i) {
    out += param[i];
    if (param[i] == kSeparator && i + 1 < param.size() && param[i + 1] == kSeparator) {
      out += ' ';
      out += kSeparator;
      ++i;
    }
  }
  return out;
}

std::optional<CommandKind> KindOf(std::string_view type, const ScriptParams& params, bool admin) {
  for (const CommandType& entry : kCommandTypes) {
    // A matching administrator code returns its kind only when admin, and none otherwise.
    if (type == entry.admin) return admin ? std::optional(entry.kind) : std::nullopt;
    if (type != entry.plain) continue;
    if (entry.requirement == Requirement::Text && params.text.empty()) return std::nullopt;
    if (entry.requirement == Requirement::Title && params.title.empty()) return std::nullopt;
    return entry.kind;
  }
  return std::nullopt;
}

class Decision {
 public:
  Decision(const ScriptParams& params, const ScriptCommandContext& context,
           std::vector<ScriptEffect>& effects)
      : m_params(params),
        m_context(context),
        m_effects(effects),
        m_foreign(!params.programId.empty() && params.programId != context.programId) {}

  void Run(CommandKind kind, NowPlayingStore& store) {
    const ScriptParams& p = m_params;
    switch (kind) {
      case CommandKind::NowPlaying:
        NowPlaying(store);
        return;
      case CommandKind::PersonalNote:
        // A personal note goes only to a listed recipient.
        if (!IsRecipient(p.recipients, m_context.userId)) return;
        ForCurrentChannel(
            {ScriptEffect::Kind::ShowNotice, p.text, kNoticePersonal},
            "Kivo 개인 쪽지:\t" + p.recipients + " => " + p.title + p.text,
            "Kivo 개인 쪽지[ADMIN LOG]:\t" + p.recipients + " => " + p.title + p.text);
        return;
      case CommandKind::ProgrammeNote:
        ForCurrentChannel({ScriptEffect::Kind::ShowNotice, p.title, kNoticeProgramme},
                          "Kivo쪽지:\t" + p.title, "Kivo쪽지[ADMIN LOG]:\t" + p.title,
                          "Skip\t" + p.title + p.text);
        return;
      case CommandKind::NoticePage:
        ForCurrentChannel({ScriptEffect::Kind::ShowNotice, p.text, kNoticePage},
                          "Kivo 전체 공지(URL) :\t" + p.text,
                          "Kivo 전체 공지(URL) [ADMIN LOG]:\t" + p.text);
        return;
      case CommandKind::Animation:
        ForCurrentChannel({ScriptEffect::Kind::ShowFlash, p.text}, "Kivo SWF 팝업 :\t" + p.text,
                          "Kivo SWF 팝업 [ADMIN LOG]:\t" + p.text);
        return;
      case CommandKind::Update:
        // The update check ignores channels and the foreign test.
        m_effects.push_back({ScriptEffect::Kind::RunUpdateCheck, {}});
        return;
    }
  }

 private:
  void Log(std::string line) { m_effects.push_back({ScriptEffect::Kind::Log, std::move(line)}); }

  void NowPlaying(NowPlayingStore& store) {
    bool changed = false;
    for (ChannelIndex channel : m_params.channels) {
      NowPlayingItem& item = store[static_cast<size_t>(channel)];
      // An unchanged name is skipped, and so is its detail line.
      if (item.musicName == m_params.title) continue;
      item.detailLine = m_params.text;
      item.musicName = m_params.title;
      changed = true;
      Log("ScrollUpdate " + m_params.title);
    }
    if (!changed) return;
    if (!m_foreign) {
      m_effects.push_back({ScriptEffect::Kind::RefreshProgrammeDisplay, {}});
      Log("SetDisplayData " + m_params.title);
      return;
    }
    // A foreign name stays stored, so the display shows it once that programme is on.
    if (m_context.admin) {
      // `changed` proves the loop ran, so `channels` is not empty; the marker goes on the last
      // listed channel's name only.
      store[static_cast<size_t>(m_params.channels.back())].musicName += "  [AdminLOG]";
      m_effects.push_back({ScriptEffect::Kind::RefreshProgrammeDisplay, {}});
    }
    // The cancel line is logged for a foreign name in every mode.
    Log("SetDisplayData Cancel!!! " + std::string(m_context.programId) + "!=" + m_params.programId);
  }

  // Notes, notices and animations are for the channel the listener hears, once per listing.
  // A foreign one shows only in diagnostic mode; `skipLine` is logged for it in any mode.
  void ForCurrentChannel(const ScriptEffect& show, const std::string& line,
                         const std::string& adminLine, const std::string& skipLine = {}) {
    for (ChannelIndex channel : m_params.channels) {
      if (channel != m_context.currentChannel) continue;
      if (m_foreign && m_context.admin) {
        Log(adminLine);
        m_effects.push_back(show);
      } else if (!m_foreign) {
        Log(line);
        m_effects.push_back(show);
      }
      // Logged once for each listing of the current channel.
      if (m_foreign && !skipLine.empty()) Log(skipLine);
    }
  }

  const ScriptParams& m_params;
  const ScriptCommandContext& m_context;
  std::vector<ScriptEffect>& m_effects;
  const bool m_foreign;
};

}  // namespace

ChannelIndex ChannelForScriptCode(std::string_view code) {
  // Matching ignores ASCII case, so "sfm" gives channel 1; an unknown code gives kNoChannel.
  const std::string upper = Upper(code);
  for (const ScriptCode& entry : kScriptCodes)
    if (entry.code == upper) return entry.channel;
  return kNoChannel;
}

std::optional<ScriptParams> ParseScriptParams(std::string_view param) {
  const std::string filled = FillEmptyFields(param);
  std::array<std::string_view, 5> fields;
  size_t count = 0;
  std::string_view rest = filled;
  // At most five fields are taken; anything after a fifth separator is dropped, and missing fields
  // stay empty.
  while (count < fields.size()) {
    const size_t end = rest.find(kSeparator);
    fields[count++] = rest.substr(0, end);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // At least three fields and a non-blank title are needed. For example, "VEXA\vhello" has two
  // fields and is rejected.
  if (count < 3 || platform::TrimView(fields[2]).empty()) return std::nullopt;

  ScriptParams params;
  std::string_view list = fields[0];
  // Unknown codes are skipped without counting; listing stops once kMaxListedChannels are kept.
  while (params.channels.size() < kMaxListedChannels) {
    const size_t end = list.find('\t');
    const ChannelIndex channel = ChannelForScriptCode(list.substr(0, end));
    if (channel != kNoChannel) params.channels.push_back(channel);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  // The text stays untrimmed, the title and programme id are trimmed, and the recipients are
  // upper-cased for matching.
  params.text = fields[1];
  params.title = platform::TrimView(fields[2]);
  params.programId = platform::TrimView(fields[3]);
  params.recipients = Upper(fields[4]);
  return params;
}

bool IsRecipient(std::string_view recipients, std::string_view userId) {
  const std::string user = Upper(platform::TrimView(userId));
  // A blank user id matches nobody.
  if (user.empty()) return false;
  size_t start = 0;
  while (start < recipients.size()) {
    size_t end = start;
    while (end < recipients.size() && IsIdChar(recipients[end])) ++end;
    // Example: recipients "AB1,CD2" and user "cd2" give the token "AB1" first, then "CD2", which
    // matches.
    if (end - start == user.size() && Upper(recipients.substr(start, end - start)) == user)
      return true;
    // Skips the one character that ended the token; adjacent separators give empty tokens, which
    // never match.
    start = end + 1;
  }
  return false;
}

std::vector<ScriptEffect> ScriptCommandHandler::OnScriptCommand(std::string_view type,
                                                                std::string_view param,
                                                                const ScriptCommandContext& context,
                                                                NowPlayingStore& store) const {
  std::vector<ScriptEffect> effects;
  // An empty parameter yields no effects and no log.
  if (param.empty()) return effects;
  try {
    const std::optional<ScriptParams> params = ParseScriptParams(param);
    if (!params) {
      effects.push_back({ScriptEffect::Kind::Log, "OnScriptCommand bSkip!! " + std::string(param)});
      return effects;
    }
    // An unknown type or an unmet requirement yields no effects and no log.
    if (const std::optional<CommandKind> kind = KindOf(type, *params, context.admin))
      Decision(*params, context, effects).Run(*kind, store);
  } catch (const std::exception&) {
    // A standard exception thrown while parsing or deciding becomes a log line; effects pushed
    // before it stay in the list.
    effects.push_back({ScriptEffect::Kind::Log, "OnScriptCommand catch!! " + std::string(param)});
  }
  return effects;
}
