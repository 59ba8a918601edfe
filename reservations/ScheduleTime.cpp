/*
 * Reads Qt's current local date and time into a zone-less LocalTime at millisecond precision, and
 * turns a LocalTime back into a time_t through mktime.
 */
#include "ScheduleTime.h"

#include <QDateTime>

LocalTime LocalNow() {
  using namespace std::chrono;
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  const year_month_day ymd{year{date.year()}, month{static_cast<unsigned>(date.month())},
                           day{static_cast<unsigned>(date.day())}};
  // Midnight of the date plus the milliseconds elapsed since it.
  return local_days{ymd} + milliseconds{time.msecsSinceStartOfDay()};
}

std::time_t ToTimeT(LocalTime time) {
  using namespace std::chrono;
  const local_days day = floor<days>(time);
  const year_month_day date{day};
  // Floors to whole seconds, so 10:15:30.750 becomes 10:15:30 and the milliseconds are dropped.
  const hh_mm_ss clock{floor<seconds>(time - day)};
  std::tm parts{};
  parts.tm_year = static_cast<int>(date.year()) - 1900;
  parts.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  parts.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  parts.tm_hour = static_cast<int>(clock.hours().count());
  parts.tm_min = static_cast<int>(clock.minutes().count());
  parts.tm_sec = static_cast<int>(clock.seconds().count());
  // -1 lets mktime decide whether daylight saving time applies.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}
