#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/Formatting.hpp"
#include "archive/EntryInfo.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

namespace {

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

std::string TsvLine(const TZipHeader& Entry) {
  std::string Line = PrintableText(Entry.FileName.Text());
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

// The data's method; an asterisk after it marks an encrypted entry.
std::string MethodColumn(const TZipHeader& Entry) {
  std::string Name = Utf16ToUtf8(CompressionMethodName(DataCompressionOf(Entry)));
  if (EncryptionOf(Entry) != zeNone) Name += '*';
  Name.resize(std::max<size_t>(Name.size(), 10), ' ');
  return Name;
}

std::string PlainLine(const TZipHeader& Entry) {
  return SizesColumns(Entry.UncompressedSize, Entry.CompressedSize) + "  " + MethodColumn(Entry) + "  " +
         FormatDateTime(ModifiedLocalTime(Entry)) + "  " + PrintableText(Entry.FileName.Text()) + '\n';
}

constexpr const char* PlainHeader =
    "      Length   Compressed  Method      Modified             Name\n"
    "------------ ------------  ----------  -------------------  ----\n";
constexpr const char* PlainRule = "------------ ------------                                   ----\n";

void WritePlainListing(const std::vector<TZipHeader>& Entries) {
  WriteOut(PlainHeader);
  uint64_t Size = 0;
  uint64_t Compressed = 0;
  for (const TZipHeader& Entry : Entries) {
    WriteOut(PlainLine(Entry));
    Size += Entry.UncompressedSize;
    Compressed += Entry.CompressedSize;
  }
  WriteOut(PlainRule);
  WriteOut(SizesColumns(Size, Compressed) + std::string(35, ' ') + CountEntries(Entries.size()) + '\n');
}

}  // namespace

TExitStatus ListArchive(const TCommandLine& Line) {
  TReadingArchive Archive(Line.Archive);
  TZipFile Zip;
  Archive.Open(Zip);
  const std::shared_ptr<const std::vector<TZipHeader>> Entries = Zip.SharedFileInfos();
  if (Line.Tsv) {
    for (const TZipHeader& Entry : *Entries) WriteOut(TsvLine(Entry));
  } else {
    WritePlainListing(*Entries);
  }
  const bool Damaged = ReportDamage(Zip);
  Zip.Close();
  return Damaged ? esFailure : esSuccess;
}

}  // namespace corvane
