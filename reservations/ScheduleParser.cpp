#include "ScheduleParser.h"
#include "TextTrim.h"

#include <algorithm>
#include <array>

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr std::string_view kBlanks = " \t\v\f";

// The digits of a date or time field with the separators the broadcaster writes taken out;
// none when anything else is left or the count is not `width`.
std::optional<std::string> DigitsOnly(std::string_view text, size_t width) {
  std::string digits;
  for (char c : text) {
    if (c == ':' || c == '-' || c == ' ' || c == ',') continue;
    if (c < '0' || c > '9' || digits.size() == width) return std::nullopt;
    digits.push_back(c);
  }
  if (digits.size() != width) return std::nullopt;
  return digits;
}

unsigned Number(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

// The next non-empty line of `rest`, which moves past it; none at the end.
std::optional<std::string_view> NextLine(std::string_view& rest) {
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty()) return line;
  }
  return std::nullopt;
}

struct Fields {
  std::array<std::string_view, kScheduleMaxFields> values;
  size_t count = 0;

  std::string_view operator[](size_t index) const {
    return index < count ? values[index] : std::string_view{};
  }
};

Fields SplitFields(std::string_view line) {
  Fields fields;
  size_t pos = 0;
  while (pos < line.size() && fields.count < kScheduleMaxFields) {
    const size_t end = std::min(line.find('\t', pos), line.size());
    if (end > pos) fields.values[fields.count++] = line.substr(pos, end - pos);
    pos = end + 1;
  }
  return fields;
}

}  // namespace

std::optional<LocalTime> ParseScheduleDateTime(std::string_view date, std::string_view time) {
  const auto dateDigits = DigitsOnly(date, 8);
  const auto timeDigits = DigitsOnly(time, 6);
  if (!dateDigits || !timeDigits) return std::nullopt;

  const std::string_view d = *dateDigits;
  const std::string_view t = *timeDigits;
  const std::chrono::year_month_day ymd{std::chrono::year{static_cast<int>(Number(d.substr(0, 4)))},
                                        std::chrono::month{Number(d.substr(4, 2))},
                                        std::chrono::day{Number(d.substr(6, 2))}};
  unsigned hour = Number(t.substr(0, 2));
  const unsigned minute = Number(t.substr(2, 2));
  const unsigned second = Number(t.substr(4, 2));
  // Programmes after midnight are written as hours 24 and up of the day they belong to.
  const days nextDay{hour >= 24 ? 1 : 0};
  if (hour >= 24) hour -= 24;
  if (!ymd.ok() || ymd.year() < std::chrono::year{1} || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  const std::chrono::local_days startDay = std::chrono::local_days{ymd} + nextDay;
  // Four digits of year cannot write the day after 9999-12-31.
  if (std::chrono::year_month_day{startDay}.year() > std::chrono::year{9999}) return std::nullopt;
  return LocalTime{startDay + hours{hour} + minutes{minute} + seconds{second}};
}

std::optional<ScheduleEntry> ParseScheduleLine(std::string_view line) {
  const Fields fields = SplitFields(line);
  auto start = ParseScheduleDateTime(fields[1], fields[2]);
  if (!start) return std::nullopt;

  ScheduleEntry entry;
  entry.m_dtStart = start;
  entry.m_strName = fields[3];
  entry.m_strDetail1 = fields[4];
  entry.m_strDetail2 = fields[5];
  if (fields.count > 6 && !fields[6].starts_with("ON")) entry.m_bOn = 0;
  entry.m_strPrgID = fields[7];
  return entry;
}

ScheduleResponse ParseScheduleResponse(std::string_view text) {
  ScheduleResponse response;
  const auto first = NextLine(text);
  if (!first) return response;

  const std::string_view header = platform::TrimView(*first, kBlanks);
  response.header = header;
  // Only ASCII digits and separators can pass, so counting bytes here reads the same as
  // counting characters.
  response.serverTime = ParseScheduleDateTime(
      header.substr(0, 10), header.substr(header.size() - std::min<size_t>(8, header.size())));
  while (const auto line = NextLine(text)) {
    auto entry = ParseScheduleLine(*line);
    if (!entry) {
      response.header.clear();
      break;
    }
    response.entries.push_back(std::move(*entry));
  }
  return response;
}
