/*
 * Derives an entry's time, Unix mode and kind from its central header alone. Both time functions
 * prefer the extra field's time and otherwise take ModifiedDateTime as local time.
 */
#include "archive/EntryInfo.hpp"

#include "archive/format/ExtraFields.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

std::optional<TFileTime> ModifiedTimeOf(const TZipHeader& Central) {
  if (const auto Time = ExtraModifiedTime(Central.ExtraField)) return Time;
  if (!IsValidFileDate(Central.ModifiedDateTime)) return std::nullopt;
  // A valid date can still fail to convert to a file time; that too counts as no time.
  try {
    return FileTimeOfLocal(FileDateToDateTime(Central.ModifiedDateTime));
  } catch (const ERangeError&) {
    return std::nullopt;
  }
}

TDateTime ModifiedLocalTime(const TZipHeader& Central) {
  if (const auto Time = ExtraModifiedTime(Central.ExtraField)) return LocalTimeOf(*Time);
  return FileDateToDateTime(Central.ModifiedDateTime);
}

std::optional<uint32_t> UnixModeOf(const TZipHeader& Central) {
  if (HostOf(Central.MadeByVersion) != HostUnix) return std::nullopt;
  // The mode is in the high 16 bits: 0xA1FF0000 gives 0xA1FF, whose type bits, 0xA000, mark a
  // symbolic link.
  const uint32_t Mode = Central.ExternalAttributes >> UnixModeShift;
  if (Mode == 0) return std::nullopt;  // a writer that left the field empty
  return Mode;
}

bool IsLinkEntry(const TZipHeader& Central) {
  const auto Mode = UnixModeOf(Central);
  return Mode && (*Mode & UnixTypeMask) == UnixSymbolicLink;
}

bool HasZonedTime(const TZipHeader& Central) { return ExtraModifiedTime(Central.ExtraField).has_value(); }

bool HasZip64Field(const TZipHeader& Central) {
  return FindExtraField(Central.ExtraField, ExtraZip64).has_value();
}

}  // namespace corvane
