// Moments as the file system keeps them: UTC seconds since 1970 and a fraction.
#pragma once

#include <cstdint>

#include "platform/DateTime.hpp"

namespace corvane {

struct TFileTime {
  int64_t Seconds = 0;      // since 1970-01-01 00:00:00 UTC
  int32_t Nanoseconds = 0;  // 0 to 999,999,999

  friend bool operator==(const TFileTime&, const TFileTime&) = default;
};

// A local time read in this system's time zone; ERangeError when it names no moment.
TFileTime FileTimeOfLocal(const TDateTime& Local);
TDateTime LocalTimeOf(const TFileTime& Time);

}  // namespace corvane
