/*
 * Lists the chosen entries as a plain table, as tab-separated lines or as one JSON object a line.
 * ListArchive reads the directory of an archive file, and hands standard input to ListStream,
 * which has to walk the data to learn the entries. Both make the JSON lines while the entry data
 * can still be read, because a link's target is its data, and then pass everything to
 * WriteListing. Output therefore starts only after all entries have been gathered, and damage is
 * reported after it.
 */
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EntrySelection.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/StreamReading.hpp"
#include "archive/EntryInfo.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

namespace {

// Both widths equal SizeWidth, so the totals stand under the columns of the plain listing.
std::string SizesColumns(uint64_t Size, uint64_t Compressed) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%12" PRIu64 " %12" PRIu64, Size, Compressed);
  return Buffer;
}

// The last column of --tsv: how the entry is encrypted, empty when it is not.
const char* EncryptionColumn(const TZipHeader& Entry) {
  switch (EncryptionOf(Entry)) {
    case zeNone: return "";
    case zeTraditional: return "zipcrypto";
    case zeAes128: return "aes128";
    case zeAes192: return "aes192";
    case zeAes256: return "aes256";
    case zeUnknown: break;
  }
  return "unknown";
}

// Names and comments go through PrintableText, which escapes tabs and line breaks, so each entry
// keeps to one line and its eight columns.
std::string TsvLine(const TZipHeader& Entry) {
  std::string Line = PrintableText(Entry.FileName.Text());
  // The compressed size comes before the full one, the reverse of the plain table. The method is
  // the header's own field, where the other two forms go by DataCompressionOf.
  for (const uint64_t Number :
       {uint64_t{Entry.CompressedSize}, uint64_t{Entry.UncompressedSize}, uint64_t{Entry.CompressionMethod}}) {
    Line += '\t' + std::to_string(Number);
  }
  Line += '\t' + FormatCrc32(Entry.CRC32);
  Line += '\t' + FormatDateTime(ModifiedLocalTime(Entry));
  Line += '\t' + PrintableText(Entry.FileComment.Text());
  Line += '\t' + std::string(EncryptionColumn(Entry));
  Line += '\n';
  return Line;
}

// The time in UTC as ISO 8601, and whether its zone was recorded or taken to be this system's.
std::string JsonTime(const TZipHeader& Entry) {
  const std::optional<TFileTime> Modified = ModifiedTimeOf(Entry);
  // The caller has written the "modified" key, so the text returned is its value followed by a
  // second member, "time_zone". Without a time both are null.
  if (!Modified) return "null,\"time_zone\":null";
  using namespace std::chrono;
  const sys_seconds Moment{seconds{Modified->Seconds}};
  // Rounding down keeps the time of day positive before 1970: -1 second falls on day -1,
  // 1969-12-31, at 23:59:59.
  const sys_days Day = floor<days>(Moment);
  const year_month_day Date{Day};
  const hh_mm_ss Time{Moment - Day};
  char Text[40];
  std::snprintf(Text, sizeof Text, "\"%04d-%02u-%02uT%02d:%02d:%02dZ\"", static_cast<int>(Date.year()),
                static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()),
                static_cast<int>(Time.hours().count()), static_cast<int>(Time.minutes().count()),
                static_cast<int>(Time.seconds().count()));
  return std::string(Text) + ",\"time_zone\":" + (HasZonedTime(Entry) ? "\"recorded\"" : "\"local\"");
}

// Target: a link entry's bytes.
std::string JsonLine(const TZipHeader& Entry, const TBytes& Target) {
  // The mode is printed as a decimal number, since JSON has no octal: permissions 0644 alone would
  // read 420.
  const std::optional<uint32_t> Mode = UnixModeOf(Entry);
  // An entry that is no link gives null, which tells it from a link with an empty target.
  const std::string LinkTarget =
      IsLinkEntry(Entry) ? JsonText(Utf8ToUtf16(std::string(Target.begin(), Target.end()))) : "null";
  const char* Encryption = EncryptionColumn(Entry);
  return "{\"name\":" + JsonText(Entry.FileName.Text()) +
         ",\"compressed_size\":" + std::to_string(Entry.CompressedSize) +
         ",\"size\":" + std::to_string(Entry.UncompressedSize) +
         ",\"method\":" + std::to_string(DataCompressionOf(Entry)) +
         ",\"method_name\":" + JsonText(CompressionMethodName(DataCompressionOf(Entry))) +
         ",\"crc32\":\"" + FormatCrc32(Entry.CRC32) + "\",\"modified\":" + JsonTime(Entry) +
         ",\"comment\":" + JsonText(Entry.FileComment.Text()) +
         ",\"mode\":" + (Mode ? std::to_string(*Mode) : "null") + ",\"link_target\":" + LinkTarget +
         ",\"encryption\":" + (*Encryption ? "\"" + std::string(Encryption) + "\"" : "null") + "}\n";
}

// The data's method, padded to its column; an asterisk after it marks an encrypted entry.
std::string MethodColumn(const TZipHeader& Entry) {
  std::string Name = Utf16ToUtf8(CompressionMethodName(DataCompressionOf(Entry)));
  if (EncryptionOf(Entry) != zeNone) Name += '*';
  // Pads to 10 but never cuts: a name of 8 with its asterisk gets one space, while a longer one
  // pushes the rest of its line to the right.
  Name.resize(std::max<size_t>(Name.size(), 10), ' ');
  return Name;
}

// Each method's column made once, not once an entry.
class TMethodColumns {
public:
  const std::string& Of(const TZipHeader& Entry) {
    // The key holds both values that the column is made from, so entries with equal keys share the
    // same text.
    const auto Key = std::pair{DataCompressionOf(Entry), EncryptionOf(Entry)};
    auto Found = FColumns.find(Key);
    if (Found == FColumns.end()) Found = FColumns.emplace(Key, MethodColumn(Entry)).first;
    // Map elements stay where they are when others are added, so the reference holds as long as
    // this object does.
    return Found->second;
  }

private:
  std::map<std::pair<TZipCompression, TZipEncryption>, std::string> FColumns;
};

constexpr const char* PlainHeader =
    "      Length   Compressed  Method      Modified             Name\n"
    "------------ ------------  ----------  -------------------  ----\n";
constexpr const char* PlainRule = "------------ ------------                                   ----\n";
constexpr size_t SizeWidth = 12;
// Lines go out in blocks of about this much.
constexpr size_t OutBlock = 64 * 1024;

// Lines gather in Out and are written a block at a time, while the sizes and the count are summed
// for the last line. With nothing chosen the header, the rule and a total of "0 entries" still
// appear.
void WritePlainListing(const std::vector<TZipHeader>& Entries, const std::vector<bool>& Chosen) {
  WriteOut(PlainHeader);
  TMethodColumns Methods;
  std::string Out;
  // A block is written only after a line has taken it past OutBlock; the extra room holds that
  // last line, and a longer one just makes the string grow.
  Out.reserve(OutBlock + 1024);
  uint64_t Size = 0;
  uint64_t Compressed = 0;
  int64_t Count = 0;
  for (size_t Index = 0; Index < Entries.size(); ++Index) {
    if (!Chosen[Index]) continue;
    const TZipHeader& Entry = Entries[Index];
    AppendRight(Out, Entry.UncompressedSize, SizeWidth);
    Out += ' ';
    AppendRight(Out, Entry.CompressedSize, SizeWidth);
    Out += "  ";
    Out += Methods.Of(Entry);
    Out += "  ";
    AppendDateTime(Out, ModifiedLocalTime(Entry));
    Out += "  ";
    AppendPrintableName(Out, Entry.FileName);
    Out += '\n';
    if (Out.size() >= OutBlock) {
      WriteOut(Out);
      Out.clear();
    }
    Size += Entry.UncompressedSize;
    Compressed += Entry.CompressedSize;
    ++Count;
  }
  // What is left since the last full block must go out before the rule.
  WriteOut(Out);
  WriteOut(PlainRule);
  // The 35 spaces span the columns without a total: 2, 10 for the method, 2, 19 for the time and 2
  // more, which puts the count under Name.
  WriteOut(SizesColumns(Size, Compressed) + std::string(35, ' ') + CountEntries(Count) + '\n');
}

// The entries Chosen; JsonLines already made for them.
void WriteListing(const TCommandLine& Line, const std::vector<TZipHeader>& Entries, const std::vector<bool>& Chosen,
                  const std::vector<std::string>& JsonLines) {
  // JSON wins where both forms are asked for.
  if (Line.Json) {
    for (const std::string& Json : JsonLines) WriteOut(Json);
  } else if (Line.Tsv) {
    for (size_t Index = 0; Index < Entries.size(); ++Index) {
      if (Chosen[Index]) WriteOut(TsvLine(Entries[Index]));
    }
  } else {
    WritePlainListing(Entries, Chosen);
  }
}

// From standard input every entry is read to its end, which gives the sizes a descriptor holds;
// one whose end is not found is not whole, and not listed.
TExitStatus ListStream(const TCommandLine& Line) {
  std::vector<TZipHeader> Entries;
  std::vector<std::string> JsonLines;
  const TEntryTally Tally = ForEveryStreamedEntry(Line, Line.Paths, [&](TZipForwardReader& Reader) {
    TBytes Target;
    // Only JSON shows the target, so for the other forms the link's data is left to Skip.
    if (Line.Json && IsLinkEntry(Reader.Entry())) {
      uint8_t Block[4096];
      TStream& Data = Reader.Data();
      // The target has to be read before Skip, which goes on to the end of the entry. Read gives 0
      // at the end of the data.
      for (int32_t Got = 0; (Got = Data.Read(Block, sizeof Block)) > 0;) Target.insert(Target.end(), Block, Block + Got);
    }
    if (!Reader.Skip()) return;
    // The header is copied after Skip, when the sizes from a descriptor are in it; a copy taken
    // earlier could lack them.
    Entries.push_back(Reader.Entry());
    if (Line.Json) JsonLines.push_back(JsonLine(Entries.back(), Target));
  });
  // Entries holds only those the walk handed over and read whole, so every flag is true.
  WriteListing(Line, Entries, std::vector<bool>(Entries.size(), true), JsonLines);
  return Tally.Failed > 0 || Tally.Damaged ? esFailure : esSuccess;
}

}  // namespace

TExitStatus ListArchive(const TCommandLine& Line) {
  if (Line.Archive == StandardInputName) return ListStream(Line);
  TReadingArchive Archive(Line.Archive);
  TZipFile Zip;
  Archive.Open(Zip);
  const std::vector<bool> Chosen = ChooseEntries(Zip, Line.Paths, Line);
  // The archive's own headers, not a copy of a million of them.
  const std::shared_ptr<const std::vector<TZipHeader>> Entries = Zip.SharedFileInfos();
  std::vector<std::string> JsonLines;
  // Line.Json stands in the condition, so the other forms skip the loop and read no entry data.
  for (size_t Index = 0; Line.Json && Index < Entries->size(); ++Index) {
    if (!Chosen[Index]) continue;
    TBytes Target;
    // If reading a link raises an error, it does so before any line of the listing is written.
    if (IsLinkEntry((*Entries)[Index])) Zip.Read(static_cast<int>(Index), Target);
    JsonLines.push_back(JsonLine((*Entries)[Index], Target));
  }
  WriteListing(Line, *Entries, Chosen, JsonLines);
  const bool Damaged = ReportDamage(Zip);
  Zip.Close();
  // Damage makes the status a failure even though the entries that could be found were listed.
  return Damaged ? esFailure : esSuccess;
}

}  // namespace corvane
