#include "app/cli/EntryWriter.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "archive/ZipFormat.hpp"
#include "platform/DateTime.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

// Info-ZIP's unzip reads the names of an archive made on MS-DOS (host 0) as code page 437 even
// where bit 11 marks them as UTF-8.
constexpr uint16_t MadeByUnix = MadeBy(HostUnix, VersionDefault);

// Names are always stored as UTF-8: an archive that another tool wrote without bit 11 turns the
// engine's own encoding for new names to code page 437, which would lose every character
// outside it.
TZipHeader EntryHeader(const std::u16string& Name, TZipCompression Compression, uint32_t FileDate) {
  TZipHeader Header;
  Header.MadeByVersion = MadeByUnix;
  Header.Flag = FlagUTF8;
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
  return (Type | Mode) << UnixModeShift | (Entry.IsFolder ? DosDirectory : 0);
}

TAddItem ItemOf(const TPlannedEntry& Entry, TZipCompression Compression, std::optional<int> Level) {
  TAddItem Item;
  if (Entry.IsFolder) {
    Item.Header = EntryHeader(Entry.Name, MethodStored, FolderFileDate(Entry.Source));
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
