/*
 * Tests the schedule text parser at three levels: ParseScheduleDateTime turns separate date and
 * time strings into a local time, ParseScheduleLine turns one tab-separated line into a
 * ScheduleEntry, and ParseScheduleResponse splits a whole answer into a trimmed header line, a
 * server clock read from it, and entries up to the first line that fails. Each test is
 * table-driven. It runs the parser on every row under SCOPED_TRACE so that a failure names its
 * row. Results are compared through Text() from the test support header, where an empty result
 * renders as "none". The hostile cases also check that a response never holds more string bytes
 * than its input had.
 */
#include "ScheduleParser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ScheduleTestSupport.h"

namespace {

using namespace std::string_literals;

// One row of date and time inputs with the expected rendering, either "YYYY-MM-DD hh:mm:ss.mmm" or
// "none" when the parse must fail.
struct DateTimeCase {
  const char* date;
  const char* time;
  std::string expected;  // Text() of the result
};

// The table pins the rules. Blanks, commas, colons and hyphens are dropped before the digits are
// counted, so "25:30:00" reads as "253000", and the date then needs exactly eight digits and the
// time exactly six. Hours from 24 to 47 roll into the next day, e.g. 20060728 with 253000 is the
// 28th plus 25h30m, which is 01:30 on the 29th. Dots, slashes, tabs, a plus sign, a full-width
// digit, year 0000, out-of-range fields, and a roll past 9999-12-31 all give no value.
TEST(ScheduleDateTime, ReadsEightAndSixDigitsAfterDroppingTheSeparators) {
  const DateTimeCase cases[] = {
      {"20060728", "253000", "2006-07-29 01:30:00.000"},
      {"20060728", "25:30:00", "2006-07-29 01:30:00.000"},
      {"2006-07-28", "14:00:00", "2006-07-28 14:00:00.000"},
      {" 2006 07,28 ", "14 00,00", "2006-07-28 14:00:00.000"},
      {"-2006-07-28-", "::14::00::00::", "2006-07-28 14:00:00.000"},
      {"20060728", "000000", "2006-07-28 00:00:00.000"},
      {"20060728", "235959", "2006-07-28 23:59:59.000"},
      // Hours of 24 and more are the next day's.
      {"20060728", "240000", "2006-07-29 00:00:00.000"},
      {"20060728", "475959", "2006-07-29 23:59:59.000"},
      {"20061231", "243000", "2007-01-01 00:30:00.000"},
      {"20080228", "240000", "2008-02-29 00:00:00.000"},
      {"20080229", "120000", "2008-02-29 12:00:00.000"},
      {"00010101", "000000", "0001-01-01 00:00:00.000"},
      {"99991231", "235959", "9999-12-31 23:59:59.000"},
      // Rejected.
      {"06-07-28", "140000", "none"},
      {"2006/07/28", "140000", "none"},
      {"200607280", "140000", "none"},
      {"20060728", "1400", "none"},
      {"20060728", "14:00", "none"},
      {"20060728", "1400000", "none"},
      {"20060728", "14.00.00", "none"},
      {"", "", "none"},
      {"20060728", "", "none"},
      {"", "140000", "none"},
      {"00000000", "000000", "none"},
      {"99999999", "000000", "none"},
      {"00000101", "000000", "none"},
      {"20061301", "000000", "none"},
      {"20060732", "000000", "none"},
      {"20060229", "000000", "none"},
      {"20060431", "000000", "none"},
      {"20060728", "480000", "none"},
      {"20060728", "990000", "none"},
      {"20060728", "126000", "none"},
      {"20060728", "120060", "none"},
      {"99991231", "240000", "none"},
      {"+2006072", "140000", "none"},
      {"2006072８", "140000", "none"},
      {"2006\t0728", "140000", "none"},
  };
  for (const auto& c : cases) {
    // Labels each row with its date and time, so a failing EXPECT_EQ reports which inputs broke.
    SCOPED_TRACE(std::string(c.date) + " | " + c.time);
    EXPECT_EQ(Text(ParseScheduleDateTime(c.date, c.time)), c.expected);
  }
}

// ToTimeT(LocalNow()) must fall between two std::time readings taken around it, so a LocalTime
// counts the same seconds as the system clock. A parsed reading split back out with localtime_r
// must then show the same wall-clock hour, minute, second and day that were parsed, so parser
// results are local clock times.
TEST(ScheduleDateTime, ALocalReadingIsTheMomentOfTheLocalClock) {
  const std::time_t before = std::time(nullptr);
  const std::time_t now = ToTimeT(LocalNow());
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));
  // The parser's readings convert the same way.
  const auto noon = ParseScheduleDateTime("2026-12-13", "12:30:05");
  ASSERT_TRUE(noon);
  const std::time_t t = ToTimeT(*noon);
  std::tm parts{};
  localtime_r(&t, &parts);
  EXPECT_EQ(parts.tm_hour, 12);
  EXPECT_EQ(parts.tm_min, 30);
  EXPECT_EQ(parts.tm_sec, 5);
  EXPECT_EQ(parts.tm_mday, 13);
}

// The "s" literals make std::string values that keep the embedded NUL; a plain const char* would
// end at it. A NUL is not one of the dropped separators, so the date has nine characters and the
// time seven, and both calls fail.
TEST(ScheduleDateTime, AZeroByteIsNoSeparator) {
  EXPECT_EQ(Text(ParseScheduleDateTime("20060728\0"s, "140000")), "none");
  EXPECT_EQ(Text(ParseScheduleDateTime("20060728",
                                       "14\0"s
                                       "0000")),
            "none");
}

// One line with whether it parses; the remaining members are the expected entry values, checked
// only when parses is true, and on defaults to 0.
struct LineCase {
  const char* name;
  std::string line;
  bool parses;
  std::string start = {};
  std::string programme = {};
  std::string detail1 = {};
  std::string detail2 = {};
  int32_t on = 0;
  std::string prgId = {};
};

// Tabs split the line and empty fields are dropped, so positions count only non-empty fields:
// field 0 is ignored, fields 1 and 2 are date and time, 3 to 5 are the name and two details, 6 is
// the on-flag and 7 is the programme id. A leading tab therefore turns the time into field 1 and
// the name into field 2, which fails. The flag stays 1 when field 6 is absent or starts with
// upper-case "ON"; any other text, including "on" or " ON", clears it. Fields after 7 are never
// read.
TEST(ScheduleLine, FieldsFollowTheirPlaceAfterEmptyOnesAreSkipped) {
  const LineCase cases[] = {
      {"every field",
       "7\t2006-07-28\t25:30:00\t심야 음악실\t진행 한밤중\thttp://h/home\tON\tVXM10\t240\tON", true,
       "2006-07-29 01:30:00.000", "심야 음악실", "진행 한밤중", "http://h/home", 1, "VXM10"},
      {"an empty field shifts the later ones left",
       "7\t20060728\t070000\tName\t\thttp://h/home\tON\tVXM02", true, "2006-07-28 07:00:00.000",
       "Name", "http://h/home", "ON", 0, ""},
      {"runs of tabs count as one", "7\t\t\t20060728\t\t070000\t\tName\t\t\tSecond", true,
       "2006-07-28 07:00:00.000", "Name", "Second", "", 1, ""},
      {"a leading tab shifts field 0 too", "\t20060728\t070000\tName", false},
      {"field 6 ON keeps the flag", "0\t20060728\t070000\tN\tS\tH\tON\tP", true,
       "2006-07-28 07:00:00.000", "N", "S", "H", 1, "P"},
      {"field 6 beginning with ON keeps it", "0\t20060728\t070000\tN\tS\tH\tONAIR\tP", true,
       "2006-07-28 07:00:00.000", "N", "S", "H", 1, "P"},
      {"field 6 OFF clears it", "0\t20060728\t070000\tN\tS\tH\tOFF\tP", true,
       "2006-07-28 07:00:00.000", "N", "S", "H", 0, "P"},
      {"field 6 on in lower case clears it", "0\t20060728\t070000\tN\tS\tH\ton\tP", true,
       "2006-07-28 07:00:00.000", "N", "S", "H", 0, "P"},
      {"field 6 with a blank before ON clears it", "0\t20060728\t070000\tN\tS\tH\t ON\tP", true,
       "2006-07-28 07:00:00.000", "N", "S", "H", 0, "P"},
      {"field 6 absent keeps it", "0\t20060728\t070000\tN\tS\tH", true, "2006-07-28 07:00:00.000",
       "N", "S", "H", 1, ""},
      {"dates and times alone make a nameless programme", "0\t20060728\t070000", true,
       "2006-07-28 07:00:00.000", "", "", "", 1, ""},
      {"fields 8 and 9 change nothing", "0\t20060728\t070000\tN\tS\tH\tON\tP\tjunk\tOFF", true,
       "2006-07-28 07:00:00.000", "N", "S", "H", 1, "P"},
      {"fields after the tenth are not read", "0\t20060728\t070000\tN\tS\tH\tON\tP\t8\t9\t10\t11",
       true, "2006-07-28 07:00:00.000", "N", "S", "H", 1, "P"},
      {"no time field", "0\t20060728", false},
      {"a short date", "0\t06-07-28\t070000\tN", false},
      {"a date and time in one field", "0\t20060728 070000\tN\tS", false},
      {"blanks only", "   ", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entry = ParseScheduleLine(c.line);
    // A mismatch here stops the whole test, since the field checks below would be meaningless;
    // rows meant to fail skip those checks through the continue.
    ASSERT_EQ(entry.has_value(), c.parses);
    if (!entry) continue;
    EXPECT_EQ(Text(entry->m_dtStart), c.start);
    EXPECT_EQ(entry->m_strName, c.programme);
    EXPECT_EQ(entry->m_strDetail1, c.detail1);
    EXPECT_EQ(entry->m_strDetail2, c.detail2);
    EXPECT_EQ(entry->m_bOn, c.on);
    EXPECT_EQ(entry->m_strPrgID, c.prgId);
    // What parsing always leaves.
    EXPECT_EQ(entry->m_nFlag, 1);
    EXPECT_EQ(entry->m_nIndex, -1);
    EXPECT_EQ(entry->m_bReserved, 0);
    EXPECT_EQ(entry->m_nExtra, 0);
  }
}

// The accessors read back the entry's fields 4 to 6: both detail strings and the on-flag, here 0
// because field 6 is "OFF".
TEST(ScheduleLine, TheProgrammeRecordTakesSecondNameHomeAndVisibleRadioFromFields4To6) {
  const auto entry = ParseScheduleLine(
      "1\t20060728\t130000\t뉴스\t보도국\thttp://h/Radio_News/home.asp\tOFF\tVXN01");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->SecondName(), "보도국");
  EXPECT_EQ(entry->HomeUrl(), "http://h/Radio_News/home.asp");
  EXPECT_EQ(entry->VisibleRadio(), 0);
}

// One whole answer with its expected header, clock rendering (or "none") and programme names in
// order.
struct ResponseCase {
  const char* name;
  std::string text;
  std::string header;
  std::string serverTime;
  std::vector<std::string> programmes;
};

// Shared programme lines: kLine3's hour 25 is still a valid time, while kBadLine's date has only
// six digits, so ParseScheduleLine rejects it.
const std::string kLine1 = "1\t20060728\t050000\tFirst";
const std::string kLine2 = "2\t20060728\t070000\tSecond";
const std::string kLine3 = "3\t20060728\t250000\tThird";
const std::string kBadLine = "9\t06-07-28\t090000\tBroken";

// Lines end at any CR or LF and empty lines are skipped. The first non-empty line is trimmed of
// blanks and tabs and kept as the header. The clock comes from the header's first 10 and last 8
// characters: "20060728 140000" gives "20060728 1" and "8 140000", which fails. A missing clock
// still keeps the header and the entries. After that, the first line that fails ends the schedule,
// keeps the entries before it and empties the header, and a line of blanks counts as failing.
TEST(ScheduleResponse, TheFirstLineIsTheClockAndTheFirstFailingLineEndsTheSchedule) {
  const ResponseCase cases[] = {
      {"a whole schedule",
       "2006-07-28 14:00:00\r\n" + kLine1 + "\r\n" + kLine2 + "\r\n" + kLine3,
       "2006-07-28 14:00:00",
       "2006-07-28 14:00:00.000",
       {"First", "Second", "Third"}},
      {"the first line is trimmed",
       " \t2006-07-28 14:00:00 \t\r\n" + kLine1,
       "2006-07-28 14:00:00",
       "2006-07-28 14:00:00.000",
       {"First"}},
      {"empty lines and lone CRs or LFs",
       "\r\n\n2006-07-28 14:00:00\n\n" + kLine1 + "\r\r" + kLine2 + "\n\r\n",
       "2006-07-28 14:00:00",
       "2006-07-28 14:00:00.000",
       {"First", "Second"}},
      {"the clock is the first 10 and the last 8 characters",
       "2006-07-28T...anything...14:00:00\r\n" + kLine1,
       "2006-07-28T...anything...14:00:00",
       "2006-07-28 14:00:00.000",
       {"First"}},
      {"the clock's hour 24 is the next day",
       "2006-07-28 24:10:00\r\n",
       "2006-07-28 24:10:00",
       "2006-07-29 00:10:00.000",
       {}},
      {"a clock with a zone after it is no clock",
       "2006-07-28 14:00:00 KST\r\n" + kLine1,
       "2006-07-28 14:00:00 KST",
       "none",
       {"First"}},
      {"a clock without separators is too short",
       "20060728 140000\r\n" + kLine1,
       "20060728 140000",
       "none",
       {"First"}},
      {"a first line that is no clock still starts the schedule",
       "Schedule\r\n" + kLine1,
       "Schedule",
       "none",
       {"First"}},
      {"a failing line keeps what came before and empties the header",
       "2006-07-28 14:00:00\r\n" + kLine1 + "\r\n" + kBadLine + "\r\n" + kLine2,
       "",
       "2006-07-28 14:00:00.000",
       {"First"}},
      {"a failing first programme line",
       "2006-07-28 14:00:00\r\n" + kBadLine + "\r\n" + kLine1,
       "",
       "2006-07-28 14:00:00.000",
       {}},
      {"a line of blanks fails",
       "2006-07-28 14:00:00\r\n" + kLine1 + "\r\n   \r\n" + kLine2,
       "",
       "2006-07-28 14:00:00.000",
       {"First"}},
      {"only the clock",
       "2006-07-28 14:00:00\r\n",
       "2006-07-28 14:00:00",
       "2006-07-28 14:00:00.000",
       {}},
      {"a programme line first is taken as the clock line",
       kLine1 + "\r\n" + kLine2,
       kLine1,
       "none",
       {"Second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScheduleResponse response = ParseScheduleResponse(c.text);
    EXPECT_EQ(response.header, c.header);
    EXPECT_EQ(Text(response.serverTime), c.serverTime);
    std::vector<std::string> names;
    // Only names are compared; the line tests above already cover the other fields.
    for (const auto& entry : response.entries) names.push_back(entry.m_strName);
    EXPECT_EQ(names, c.programmes);
  }
}

// What a response's entries hold, in bytes: a parse must never hold more than it was given.
size_t HeldBytes(const ScheduleResponse& response) {
  // Counts only the header and the four strings of each entry; start times and integer fields hold
  // no input bytes.
  size_t bytes = response.header.size();
  for (const auto& e : response.entries)
    bytes +=
        e.m_strName.size() + e.m_strDetail1.size() + e.m_strDetail2.size() + e.m_strPrgID.size();
  return bytes;
}

// Reserves the final size first, so the megabyte-sized inputs below grow without reallocating.
std::string Repeat(std::string_view piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// One input with what must come out: the entry count, whether the header stays non-empty, and
// whether a server clock was read.
struct HostileCase {
  const char* name;
  std::string text;
  size_t entries;
  bool headerKept;
  bool clock;
};

// Every row must finish and give the stated counts. Size alone never passes a rule: a 1 MiB name
// still parses because only date and time are checked, a 1 MiB date fails the eight-digit rule,
// and 1,000 fields parse because fields past 7 are not read. NUL and invalid UTF-8 bytes are
// neither digits nor separators, so they fail in dates and in the clock, but names keep them. A
// failing line empties the header and stops reading, so a good line after it gives no entry.
TEST(ScheduleResponse, HostileTextNeitherCrashesNorPassesWhatTheRulesReject) {
  constexpr size_t kMiB = 1024 * 1024;
  const std::string clock = "2006-07-28 14:00:00\r\n";
  std::string thousandFields = "0\t20060728\t070000";
  // Adds fields "field3" to "field999" after a valid date and time, so the name is "field3" and
  // 996 fields are never read.
  for (int i = 3; i < 1000; ++i) thousandFields += "\tfield" + std::to_string(i);

  const HostileCase cases[] = {
      {"empty", "", 0, false, false},
      {"only line ends", "\r\n\r\n\n\r", 0, false, false},
      {"only separators", "\r\n\t\t\t\r\n \t,:-\r\n", 0, false, false},
      {"only tabs after the clock", clock + "\t\t\t\t", 0, false, true},
      {"separators where the dates go", clock + "0\t--::,,\t::--\tN", 0, false, true},
      {"a 1 MiB clock line", "2006-07-28" + std::string(kMiB, 'x') + "14:00:00", 0, true, true},
      {"a 1 MiB line without tabs", clock + std::string(kMiB, '7'), 0, false, true},
      {"a 1 MiB line of tabs", clock + std::string(kMiB, '\t'), 0, false, true},
      {"a 1 MiB date field", clock + "0\t" + std::string(kMiB, '2') + "\t070000\tN", 0, false,
       true},
      {"a 1 MiB date of separators and digits", clock + "0\t" + Repeat("2-", kMiB / 2) + "\t070000",
       0, false, true},
      {"a 1 MiB programme name", clock + "0\t20060728\t070000\t" + std::string(kMiB, 'n'), 1, true,
       true},
      {"1,000 fields", clock + thousandFields, 1, true, true},
      {"1,000 lines of 1,000 fields", clock + Repeat(thousandFields + "\r\n", 1000), 1000, true,
       true},
      {"invalid UTF-8 in a name is kept as it came", clock + "0\t20060728\t070000\t\xff\xfe\xc3", 1,
       true, true},
      {"invalid UTF-8 in a date",
       clock + "0\t2006\xff"
               "0728\t070000\tN",
       0, false, true},
      {"invalid UTF-8 in the clock",
       "2006-0\xc3"
       "7-28 14:00:00\r\n",
       0, true, false},
      {"a NUL in the clock", "2006-07\0-28 14:00:00\r\n"s, 0, true, false},
      {"a NUL in a date",
       clock + "0\t2006\0"s
               "0728\t070000\tN",
       0, false, true},
      {"a NUL in a name", clock + "0\t20060728\t070000\tA\0B"s, 1, true, true},
      {"date 99999999", clock + "0\t99999999\t070000\tN", 0, false, true},
      {"date 00000000", clock + "0\t00000000\t070000\tN", 0, false, true},
      {"clock date 99999999", "9999-99-99 14:00:00\r\n", 0, true, false},
      {"clock date 00000000", "0000-00-00 14:00:00\r\n", 0, true, false},
      {"hour 99", clock + "0\t20060728\t990000\tN", 0, false, true},
      {"clock hour 99", "2006-07-28 99:00:00\r\n", 0, true, false},
      {"a good line after a hostile one is not read",
       clock + "0\t20060728\t990000\tN\r\n0\t20060728\t070000\tN", 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScheduleResponse response = ParseScheduleResponse(c.text);
    EXPECT_EQ(response.entries.size(), c.entries);
    EXPECT_EQ(!response.header.empty(), c.headerKept);
    EXPECT_EQ(response.serverTime.has_value(), c.clock);
    // No parse may hold more string bytes than it was given, however the input is built.
    EXPECT_LE(HeldBytes(response), c.text.size());
  }
}

// The name "A\0B\xff" comes back byte for byte, so the parser neither stops at a NUL nor rejects
// bytes that are not UTF-8, and the tab after them still starts the next field.
TEST(ScheduleResponse, KeepsTheBytesOfANameWithANulOrInvalidUtf8) {
  const auto response =
      ParseScheduleResponse("2006-07-28 14:00:00\r\n0\t20060728\t070000\tA\0B\xff\tS"s);
  ASSERT_EQ(response.entries.size(), 1u);
  EXPECT_EQ(response.entries[0].m_strName, "A\0B\xff"s);
  EXPECT_EQ(response.entries[0].m_strDetail1, "S");
}

}  // namespace
