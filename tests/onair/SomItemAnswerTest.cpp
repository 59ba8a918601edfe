/*
 * Checks ParseSomItemAnswer, which turns a downloaded answer into script commands, and the request
 * helpers. Lines break at CR, LF or both. A line longer than five characters gives its first four
 * as the type and everything after the fifth as the parameter; shorter lines are skipped. The
 * parsed commands are replayed through ScriptCommandHandler, and hostile answers must keep the
 * command count within kMaxReplayedCommands.
 */
#include "SomItemAnswer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OnAirTestSupport.h"
#include "ScriptCommandHandler.h"

namespace {

using Commands = std::vector<player::ScriptCommandText>;

struct AnswerCase {
  const char* name;
  std::string text;
  Commands commands;
};

TEST(SomItemAnswer, EachLineLongerThanFiveCharactersIsOneCommand) {
  const AnswerCase cases[] = {
      {"two channels, CR LF",
       "0001 VEXA\vSpring - 09:00\vSpring\r\n0001 TOLO\v\vCity Lights\r\n",
       {{"0001", "VEXA\vSpring - 09:00\vSpring"}, {"0001", "TOLO\v\vCity Lights"}}},
      {"the fifth character is skipped whatever it is",
       "0001\vVEXA\vd\vA\n0003\tTOLO\vd\vB",
       {{"0001", "VEXA\vd\vA"}, {"0003", "TOLO\vd\vB"}}},
      {"empty lines and lines of five characters or fewer are skipped",
       "\r\n\r\n0001 X\n\n12345\r1234\r\n123456\r\n",
       {{"0001", "X"}, {"1234", "6"}}},
      {"no line break at the end", "0001 VEXA\vd\vLast", {{"0001", "VEXA\vd\vLast"}}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first argument is the byte count the download reported.
    const SomItemReplay replay = ParseSomItemAnswer(static_cast<long>(c.text.size()), c.text);
    EXPECT_EQ(replay.commands, c.commands);
    // An answer with commands logs its whole body once.
    EXPECT_EQ(replay.logLines, std::vector<std::string>{" body : " + c.text});
  }
}

TEST(SomItemAnswer, FiveBytesOrFewerAreNoAnswer) {
  for (const std::string text : {"", "0001 ", "\r\n\r\n"}) {
    SCOPED_TRACE(text);
    const SomItemReplay replay = ParseSomItemAnswer(static_cast<long>(text.size()), text);
    EXPECT_TRUE(replay.commands.empty());
    EXPECT_EQ(replay.logLines, std::vector<std::string>{"마지막 선곡 데이터 없음"});
  }
  // The download counts bytes; what it gave as text may be shorter (it stops at a zero byte).
  EXPECT_EQ(ParseSomItemAnswer(0, "0001 VEXA\vd\vx").logLines,
            std::vector<std::string>{"마지막 선곡 데이터 없음"});
}

TEST(SomItemAnswer, TheRequest) {
  // The request log line puts two tabs and a label before the address.
  EXPECT_EQ(SomItemAddress("http://127.0.0.1:8080"), "http://127.0.0.1:8080/SomItem.asp");
  EXPECT_EQ(SomItemRequestLogLine("http://h/SomItem.asp?tm=5"),
            "\t\tLASTSCRIPTCOMMAND_WEB : http://h/SomItem.asp?tm=5");
}

// The replay runs through the same command rules as the stream.
TEST(SomItemAnswer, ReplayedCommandsSetEachChannelsMusicName) {
  const std::string answer =
      "0001 VEXA\vSpring - 09:00\vSpring\r\n"
      "0001 TOLO\v\vCity Lights\vOTHER\r\n"
      "0001 RDUNA\vx\vStar Night\r\n";
  const ScriptCommandHandler handler;
  NowPlayingStore store{};
  const ScriptCommandContext context{false, 0, "PRG1", "kim"};
  std::vector<ScriptEffect> effects;
  for (const auto& command : ParseSomItemAnswer(long(answer.size()), answer).commands) {
    auto more = handler.OnScriptCommand(command.type, command.param, context, store);
    effects.insert(effects.end(), more.begin(), more.end());
  }
  EXPECT_EQ(store[0], (NowPlayingItem{"Spring", "Spring - 09:00"}));
  EXPECT_EQ(store[1], (NowPlayingItem{"City Lights", " "}));  // stored though foreign
  EXPECT_EQ(store[2].musicName, "Star Night");
  EXPECT_EQ(std::count(effects.begin(), effects.end(), Refresh()), 2);
}

// Keeps embedded NUL bytes so the answers below can hold zero bytes.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

struct HostileAnswer {
  const char* name;
  std::string text;
  size_t commands;
  long shown;  // notes shown to a listener of channel 0
};

TEST(SomItemAnswer, HostileAnswersStayBoundedAndShowNothingTheRulesReject) {
  const std::string mib(1 << 20, 'x');
  std::string thousandLines;
  for (int i = 0; i < 1000; ++i) thousandLines += "0003 VEXA\vnote\vtitle\r\n";
  std::string thousandFields = "0003 VEXA";
  for (int i = 0; i < 1000; ++i) thousandFields += "\vfield";
  // 4,096 separators form one long line and one command. Every short line of five characters is
  // skipped. 1,000 note lines stop at kMaxReplayedCommands, each showing its note. In the NUL
  // case, the first line's channel code holds a zero byte, so only the second note shows.
  const HostileAnswer cases[] = {
      {"only line breaks", std::string(4096, '\n'), 0, 0},
      {"only field separators", std::string(4096, '\v'), 1, 0},
      {"a 1 MiB line", "0003 " + mib, 1, 0},
      {"1 MiB of short lines",
       [] {
         std::string s;
         while (s.size() < (1u << 20)) s += "12345\r\n";
         return s;
       }(),
       0, 0},
      {"1,000 note lines", thousandLines, kMaxReplayedCommands, long(kMaxReplayedCommands)},
      {"1,000 fields", thousandFields, 1, 0},
      {"invalid UTF-8", "\xff\xfe\xfd\xfc\xfb\xfa\r\n0003 \xc3\v\xe0\x80\v\xed\xa0\x80", 2, 0},
      {"NUL bytes", Bytes("0003 VEXA\0\vx\vy\r\n0003 VEXA\vx\0\vt\0t\r\n"), 2, 1},
      {"hour 99", "0003 VEXA\v99:99:99\v99시\v9999-99-99 99:99:99\r\n", 1, 0},
  };
  const ScriptCommandHandler handler;
  for (const HostileAnswer& c : cases) {
    SCOPED_TRACE(c.name);
    const SomItemReplay replay = ParseSomItemAnswer(static_cast<long>(c.text.size()), c.text);
    EXPECT_EQ(replay.commands.size(), c.commands);
    NowPlayingStore store{};
    const ScriptCommandContext context{false, 0, "PRG1", "kim"};
    long shown = 0;
    for (const auto& command : replay.commands) {
      const auto effects = handler.OnScriptCommand(command.type, command.param, context, store);
      shown += std::count_if(effects.begin(), effects.end(), Shows);
    }
    // A zero byte inside a channel code makes it no code; the foreign note of hour 99 and
    // the malformed ones stay away.
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
