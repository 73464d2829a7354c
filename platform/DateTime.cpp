#include "platform/DateTime.hpp"

#include "platform/Exceptions.hpp"

namespace corvane {

namespace {

bool IsLeapYear(int Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int DaysInMonth(int Year, int Month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// Whether Value is a real date and time that the packed form can hold.
bool IsRepresentable(const TDateTime& Value) {
  return Value.Year >= 1980 && Value.Year <= 2107 && Value.Month >= 1 && Value.Month <= 12 && Value.Day >= 1 &&
         Value.Day <= DaysInMonth(Value.Year, Value.Month) && Value.Hour >= 0 && Value.Hour < 24 &&
         Value.Minute >= 0 && Value.Minute < 60 && Value.Second >= 0 && Value.Second < 60;
}

}  // namespace

TDateTime Now() { return LocalTimeOf(std::time(nullptr)); }

TDateTime LocalTimeOf(std::time_t Time) {
  std::tm Local{};
  if (::localtime_r(&Time, &Local) == nullptr) throw ERangeError();
  return {Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec};
}

// Bits: 31-25 years since 1980, 24-21 month, 20-16 day, 15-11 hour, 10-5 minute, 4-0 seconds / 2.
// Anything the packed form cannot hold truthfully gives 0 rather than spilling into the
// neighbouring fields.
uint32_t DateTimeToFileDate(const TDateTime& Value) {
  if (!IsRepresentable(Value)) return 0;
  return static_cast<uint32_t>(Value.Year - 1980) << 25 | static_cast<uint32_t>(Value.Month) << 21 |
         static_cast<uint32_t>(Value.Day) << 16 | static_cast<uint32_t>(Value.Hour) << 11 |
         static_cast<uint32_t>(Value.Minute) << 5 | static_cast<uint32_t>(Value.Second / 2);
}

TDateTime FileDateToDateTime(uint32_t FileDate) {
  return {static_cast<int>(1980 + (FileDate >> 25)), static_cast<int>((FileDate >> 21) & 0x0F),
          static_cast<int>((FileDate >> 16) & 0x1F), static_cast<int>((FileDate >> 11) & 0x1F),
          static_cast<int>((FileDate >> 5) & 0x3F),  static_cast<int>((FileDate & 0x1F) * 2)};
}

bool IsValidFileDate(uint32_t FileDate) { return IsRepresentable(FileDateToDateTime(FileDate)); }

}  // namespace corvane
