// Local calendar time and its MS-DOS packed form.
#pragma once

#include <cstdint>
#include <ctime>

namespace corvane {

// A broken-down local time, no time zone.
struct TDateTime {
  int Year = 0;   // e.g. 2011
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;

  friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

TDateTime Now();                          // the current local time
TDateTime LocalTimeOf(std::time_t Time);  // a system time as local time

// Time in the low 16 bits (seconds / 2, minutes, hours), date in the high 16 bits (day, month,
// years since 1980). Seconds round down to even; a year outside 1980..2107 gives 0.
uint32_t DateTimeToFileDate(const TDateTime& Value);
// The inverse; fields are taken as stored, without validation.
TDateTime FileDateToDateTime(uint32_t FileDate);
// Whether a packed value names a real calendar date and time.
bool IsValidFileDate(uint32_t FileDate);

}  // namespace corvane
