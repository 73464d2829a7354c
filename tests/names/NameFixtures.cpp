/*
 * Writes extra-field blocks and Unix entries by hand, so that tests can hold the reader against
 * bytes the engine's own writer did not make. LinkEntry builds on UnixEntry, since a link is an
 * entry whose mode says so and whose data is the target. The remaining helpers run commands in a
 * folder and read back modes and times through lstat, so that a link is seen as itself.
 */
#include "tests/names/NameFixtures.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>

namespace corvane::test {

namespace {

struct stat StatOf(const std::filesystem::path& Path) {
  struct stat Info {};
  // A failure is recorded without stopping the test; the caller then gets zeros for mode and time.
  if (::lstat(Path.c_str(), &Info) != 0) ADD_FAILURE() << "cannot look at " << Path;
  return Info;
}

}  // namespace

TProcessResult RunToolIn(const std::filesystem::path& Folder, const std::string& Words) {
  std::vector<std::string> Args;
  for (size_t Start = 0; Start < Words.size();) {
    // Without another space find gives npos, which min cuts to the end of Words. Runs of spaces
    // yield no empty arguments, and there is no quoting.
    const size_t End = std::min(Words.find(' ', Start), Words.size());
    if (End > Start) Args.push_back(Words.substr(Start, End - Start));
    Start = End + 1;
  }
  return RunTool(Args, {Folder, {}});
}

TProcessResult RunShellIn(const std::filesystem::path& Folder, const std::string& Command) {
  return RunProcess({"sh", "-c", Command}, {Folder, {}});
}

TBytes ExtendedTimeExtra(uint32_t Seconds) {
  TBytes Out;
  PutU16(Out, 0x5455);
  // Five bytes follow: a flag byte, where 1 says that only the modification time is present, and
  // four of seconds.
  PutU16(Out, 5);
  Out.push_back(1);
  PutU32(Out, Seconds);
  return Out;
}

TBytes NtfsExtra(uint64_t Ticks) {
  TBytes Out;
  PutU16(Out, 0x000a);
  // 4 reserved bytes, 2 of tag, 2 of size and three 8-byte times: 4 + 2 + 2 + 24 = 32. All three
  // times get the same value, low half first.
  PutU16(Out, 32);
  PutU32(Out, 0);
  PutU16(Out, 1);
  PutU16(Out, 24);
  for (int Time = 0; Time < 3; ++Time) {
    PutU32(Out, static_cast<uint32_t>(Ticks));
    PutU32(Out, static_cast<uint32_t>(Ticks >> 32));
  }
  return Out;
}

TBytes UnicodeExtra(uint16_t Id, const std::string& Stored, const std::string& Utf8, int64_t Crc) {
  TBytes Out;
  PutU16(Out, Id);
  // One version byte and four of CRC-32 come before the name. A negative Crc means the right one
  // for Stored; a test can pass another to make a block that does not match.
  PutU16(Out, static_cast<uint32_t>(5 + Utf8.size()));
  Out.push_back(1);
  const TBytes StoredBytes = BytesOf(Stored);
  PutU32(Out, Crc >= 0 ? static_cast<uint32_t>(Crc) : Crc32Of(StoredBytes));
  Out.insert(Out.end(), Utf8.begin(), Utf8.end());
  return Out;
}

TRawEntry UnixEntry(const std::string& Name, const std::string& Data, uint32_t Mode) {
  TRawEntry Entry = RawEntry(Name, BytesOf(Data), 0);
  Entry.MadeBy = MadeOnUnix;
  Entry.ExternalAttributes = Mode << 16;
  return Entry;
}

TRawEntry LinkEntry(const std::string& Name, const std::string& Target) {
  return UnixEntry(Name, Target, 0120777);
}

uint32_t PermissionsOf(const std::filesystem::path& Path) { return StatOf(Path).st_mode & 07777; }

int64_t SecondsOf(const std::filesystem::path& Path) { return StatOf(Path).st_mtim.tv_sec; }

}  // namespace corvane::test
