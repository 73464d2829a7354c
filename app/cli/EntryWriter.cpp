#include "app/cli/EntryWriter.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/DateTime.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

constexpr TZipCompression StoredMethod = 0;
constexpr uint16_t Utf8NameFlag = 0x0800;  // general purpose bit 11
// Made by a Unix host (high byte 3), ZIP 2.0. Info-ZIP's unzip reads the names of an archive
// made on MS-DOS (host 0) as code page 437 even where bit 11 marks them as UTF-8.
constexpr uint16_t MadeByUnix = (3 << 8) | 20;
// External attributes of a Unix host: the mode in the high 16 bits, MS-DOS attributes below.
constexpr uint32_t UnixRegularFile = 0100000;
constexpr uint32_t UnixDirectory = 0040000;
constexpr uint32_t DosDirectory = 0x10;

// Names are always stored as UTF-8: an archive that another tool wrote without bit 11 turns the
// engine's own encoding for new names to code page 437, which would lose every character
// outside it.
TZipHeader EntryHeader(const std::u16string& Name, TZipCompression Compression, uint32_t FileDate) {
  TZipHeader Header;
  Header.MadeByVersion = MadeByUnix;
  Header.Flag = Utf8NameFlag;
  Header.CompressionMethod = Compression;
  Header.ModifiedDateTime = FileDate;
  Header.FileName = MakeRawByteString(Name, CP_UTF8);
  Header.FileNameLength = static_cast<uint16_t>(Header.FileName.Bytes.size());
  return Header;
}

uint32_t FolderFileDate(const std::u16string& Folder) {
  using namespace std::chrono;
  std::error_code Error;
  const auto Written = std::filesystem::last_write_time(std::filesystem::path(Folder), Error);
  if (Error) return DateTimeToFileDate(Now());
  const auto System = time_point_cast<system_clock::duration>(file_clock::to_sys(Written));
  return DateTimeToFileDate(LocalTimeOf(system_clock::to_time_t(System)));
}

// Only the permission bits travel; set-id bits are not for an archive to hand out.
uint32_t ExternalAttributesOf(const TPlannedEntry& Entry) {
  namespace fs = std::filesystem;
  std::error_code Error;
  const fs::perms Permissions = fs::status(fs::path(Entry.Source), Error).permissions();
  const uint32_t Mode = Error ? (Entry.IsFolder ? 0755 : 0644)
                              : static_cast<uint32_t>(Permissions & fs::perms::all);
  const uint32_t Type = Entry.IsFolder ? UnixDirectory : UnixRegularFile;
  return (Type | Mode) << 16 | (Entry.IsFolder ? DosDirectory : 0);
}

TAddItem ItemOf(const TPlannedEntry& Entry, TZipCompression Compression, std::optional<int> Level) {
  TAddItem Item;
  if (Entry.IsFolder) {
    Item.Header = EntryHeader(Entry.Name, StoredMethod, FolderFileDate(Entry.Source));
  } else {
    Item.FileName = Entry.Source;
    Item.Header = EntryHeader(Entry.Name, Compression, 0);  // the date comes from the file
    Item.Level = Level;
  }
  Item.Header.ExternalAttributes = ExternalAttributesOf(Entry);
  return Item;
}

}  // namespace

void AddEntries(TZipFile& Zip, const std::vector<TPlannedEntry>& Entries, TZipCompression Compression,
                std::optional<int> Level, int Threads) {
  std::vector<TAddItem> Items;
  Items.reserve(Entries.size());
  for (const TPlannedEntry& Entry : Entries) Items.push_back(ItemOf(Entry, Compression, Level));
  TAddOptions Options;
  Options.Threads = Threads;
  Zip.Add(Items, Options);
}

}  // namespace corvane
