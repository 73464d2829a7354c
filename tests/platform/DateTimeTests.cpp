// Local time and its MS-DOS packed form.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/DateTime.hpp"

namespace corvane {
namespace {

// Year since 1980 in bits 25 to 31, then month from 21, day from 16, hour from 11, minute from 5
// and half seconds from 0. 2011-09-01 12:00:00 is 0x3E000000 + 0x01200000 + 0x00010000 + 0x6000 =
// 0x3F216000. No range is checked, so that the tests can also build dates that do not exist.
constexpr uint32_t Pack(int Year, int Month, int Day, int Hour, int Minute, int HalfSeconds) {
  return static_cast<uint32_t>(Year - 1980) << 25 | static_cast<uint32_t>(Month) << 21 |
         static_cast<uint32_t>(Day) << 16 | static_cast<uint32_t>(Hour) << 11 |
         static_cast<uint32_t>(Minute) << 5 | static_cast<uint32_t>(HalfSeconds);
}

struct TPackCase {
  TDateTime Value;
  uint32_t Expected;
};

// Seconds are halved and rounded down, so 27 is stored as 13. Seven bits of year reach from 1980
// to 2107; what lies outside, or is no real date or time, gives 0.
TEST(FileDateTest, PacksLocalTime) {
  const TPackCase Cases[] = {
      {{2011, 9, 1, 12, 0, 0}, 0x3F216000},
      {{2011, 9, 1, 10, 15, 27}, Pack(2011, 9, 1, 10, 15, 13)},  // 10:15:26
      {{1980, 1, 1, 0, 0, 0}, 0x00210000},
      {{2107, 12, 31, 23, 59, 59}, Pack(2107, 12, 31, 23, 59, 29)},
      {{2000, 2, 29, 8, 30, 1}, Pack(2000, 2, 29, 8, 30, 0)},
      {{1979, 12, 31, 23, 59, 59}, 0},
      {{2108, 1, 1, 0, 0, 0}, 0},
      {{0, 0, 0, 0, 0, 0}, 0},
      // Fields the packed form cannot hold would spill into their neighbours.
      {{2011, 13, 1, 0, 0, 0}, 0},
      {{2001, 2, 29, 0, 0, 0}, 0},
      {{2011, 9, 1, 24, 0, 0}, 0},
      {{2011, 9, 1, 0, 60, 0}, 0},
      {{2011, 9, 1, 0, 0, -1}, 0},
  };
  for (const TPackCase& Case : Cases) {
    const TDateTime& V = Case.Value;
    EXPECT_EQ(DateTimeToFileDate(V), Case.Expected)
        << V.Year << "-" << V.Month << "-" << V.Day << " " << V.Hour << ":" << V.Minute << ":" << V.Second;
  }
}

TEST(FileDateTest, UnpacksFieldsAsStored) {
  const uint8_t Stored[4] = {0x00, 0x60, 0x21, 0x3F};
  // The last byte is widened first because it reaches the top bit, which an int has no room for.
  const uint32_t LittleEndian = Stored[0] | Stored[1] << 8 | Stored[2] << 16 | uint32_t{Stored[3]} << 24;
  EXPECT_EQ(FileDateToDateTime(LittleEndian), (TDateTime{2011, 9, 1, 12, 0, 0}));
  EXPECT_EQ(FileDateToDateTime(0), (TDateTime{1980, 0, 0, 0, 0, 0}));
  // Unpacking does not validate. With all bits set the year is 1980 + 127, the month 15, and the
  // seconds twice 31, or 62.
  EXPECT_EQ(FileDateToDateTime(0xFFFFFFFF), (TDateTime{2107, 15, 31, 31, 63, 62}));
}

// 2000 is a leap year as it divides by 400, while 2100 divides by 100 only and has no 29 February.
TEST(FileDateTest, ValidatesTheCalendar) {
  const std::pair<uint32_t, bool> Cases[] = {
      {0x3F216000, true},
      {Pack(1984, 2, 29, 0, 0, 0), true},
      {Pack(2000, 2, 29, 0, 0, 0), true},
      {Pack(2100, 2, 29, 0, 0, 0), false},
      {Pack(1981, 2, 29, 0, 0, 0), false},
      {Pack(2011, 4, 31, 0, 0, 0), false},
      {Pack(2011, 12, 31, 23, 59, 29), true},
      {0, false},  // month 0
      {Pack(2011, 13, 1, 0, 0, 0), false},
      {Pack(2011, 1, 0, 0, 0, 0), false},
      {Pack(2011, 1, 1, 24, 0, 0), false},
      {Pack(2011, 1, 1, 0, 60, 0), false},
      {Pack(2011, 1, 1, 0, 0, 30), false},  // 60 seconds
  };
  for (const auto& [FileDate, Valid] : Cases) {
    EXPECT_EQ(IsValidFileDate(FileDate), Valid) << std::hex << FileDate;
    // Only valid values survive the round trip, since packing turns an impossible date into 0.
    if (Valid) {
      EXPECT_EQ(DateTimeToFileDate(FileDateToDateTime(FileDate)), FileDate);
    }
  }
}

// The C library's own inverse of local time; -1 lets it work out summer time.
std::time_t SystemTimeOf(const TDateTime& Value) {
  std::tm Local{};
  // A tm counts years from 1900 and months from 0, unlike TDateTime.
  Local.tm_year = Value.Year - 1900;
  Local.tm_mon = Value.Month - 1;
  Local.tm_mday = Value.Day;
  Local.tm_hour = Value.Hour;
  Local.tm_min = Value.Minute;
  Local.tm_sec = Value.Second;
  Local.tm_isdst = -1;
  return std::mktime(&Local);
}

TEST(LocalTimeTest, LocalTimeOfIsTheInverseOfTheCalendar) {
  for (const std::time_t Time : {std::time_t{315532800}, std::time_t{1315000000}, std::time_t{1700000000}}) {
    // Going back to the instant avoids naming a local time, which would tie the test to one zone.
    EXPECT_EQ(SystemTimeOf(LocalTimeOf(Time)), Time) << Time;
  }
}

// The clock may tick between the calls, so the result is only required to lie between two
// readings.
TEST(LocalTimeTest, NowIsTheCurrentTime) {
  const std::time_t Before = std::time(nullptr);
  const std::time_t Current = SystemTimeOf(Now());
  const std::time_t After = std::time(nullptr);
  EXPECT_GE(Current, Before);
  EXPECT_LE(Current, After);
}

}  // namespace
}  // namespace corvane
