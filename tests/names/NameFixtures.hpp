// Extra field blocks and entries made on Unix, built byte by byte for the tests of names, times,
// modes and links.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {

inline constexpr uint16_t MadeOnUnix = 0x031E;
inline constexpr uint16_t MadeOnMsDos = 0x0014;

TBytes ExtendedTimeExtra(uint32_t Seconds);
TBytes NtfsExtra(uint64_t Ticks);  // 100 ns since 1601, as the modification time
// A Unicode path or comment block standing for Stored, with its CRC-32 unless one is given.
TBytes UnicodeExtra(uint16_t Id, const std::string& Stored, const std::string& Utf8, int64_t Crc = -1);

// A stored entry made on Unix with Mode (type and permission bits) in its external attributes.
TRawEntry UnixEntry(const std::string& Name, const std::string& Data, uint32_t Mode);
// A link entry made on Unix holding Target.
TRawEntry LinkEntry(const std::string& Name, const std::string& Target);

// corvane-zip run in Folder with Words, its arguments split at spaces.
TProcessResult RunToolIn(const std::filesystem::path& Folder, const std::string& Words);
// Command run by the shell in Folder.
TProcessResult RunShellIn(const std::filesystem::path& Folder, const std::string& Command);

// The permission bits of a path, not following a link.
uint32_t PermissionsOf(const std::filesystem::path& Path);
// The modification time in whole seconds since 1970, not following a link.
int64_t SecondsOf(const std::filesystem::path& Path);

}  // namespace corvane::test
