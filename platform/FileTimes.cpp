/*
 * Converts between local calendar time and file times through the C library's time zone rules, in
 * whole seconds.
 */
#include "platform/FileTimes.hpp"

#include <ctime>

#include "platform/Exceptions.hpp"

namespace corvane {

TFileTime FileTimeOfLocal(const TDateTime& Local) {
  std::tm Broken{};
  // tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
  Broken.tm_year = Local.Year - 1900;
  Broken.tm_mon = Local.Month - 1;
  Broken.tm_mday = Local.Day;
  Broken.tm_hour = Local.Hour;
  Broken.tm_min = Local.Minute;
  Broken.tm_sec = Local.Second;
  Broken.tm_isdst = -1;  // whatever the zone's rule was on that day
  const std::time_t Time = std::mktime(&Broken);
  if (Time == static_cast<std::time_t>(-1)) throw ERangeError();
  return {static_cast<int64_t>(Time), 0};
}

TDateTime LocalTimeOf(const TFileTime& Time) { return LocalTimeOf(static_cast<std::time_t>(Time.Seconds)); }

}  // namespace corvane
