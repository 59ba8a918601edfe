#include "ScheduleTime.h"

#include <QDateTime>

LocalTime LocalNow() {
  using namespace std::chrono;
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  const year_month_day ymd{year{date.year()}, month{static_cast<unsigned>(date.month())},
                           day{static_cast<unsigned>(date.day())}};
  return local_days{ymd} + milliseconds{time.msecsSinceStartOfDay()};
}
