// What an entry's header tells of the file it holds: its modification time from the best source
// present, and its Unix mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/ZipFile.hpp"
#include "platform/FileTimes.hpp"

namespace corvane {

// The extended timestamp or the NTFS times (both UTC), else the MS-DOS time read as this
// system's local time; none when the MS-DOS time names no real date either.
std::optional<TFileTime> ModifiedTimeOf(const TZipHeader& Central);
// The same as local time, for showing; the MS-DOS fields as they stand when nothing better is there.
TDateTime ModifiedLocalTime(const TZipHeader& Central);

// The mode, type bits included, of an entry made on Unix (host 3) that carries one.
std::optional<uint32_t> UnixModeOf(const TZipHeader& Central);
// A symbolic link: made on Unix with a link's type bits; its data is the target.
bool IsLinkEntry(const TZipHeader& Central);
// Whether the modification time comes with its zone (an extended timestamp or NTFS times, in
// UTC), rather than as MS-DOS fields read as this system's local time.
bool HasZonedTime(const TZipHeader& Central);

// Whether the entry's record carries the ZIP64 field, for sizes or an offset beyond 32 bits.
bool HasZip64Field(const TZipHeader& Central);

// Where ExtractAll puts the entry below Folder (empty: the current folder): Folder and the steps
// of the entry's name; empty when the name leaves Folder, which extraction refuses, or names
// Folder itself.
std::u16string ExtractedPathOf(const TZipHeader& Central, const std::u16string& Folder);

}  // namespace corvane
