#include "archive/EntrySteps.hpp"

#include <algorithm>
#include <limits>

#include "archive/ZipFormat.hpp"
#include "archive/ZipRecords.hpp"

namespace corvane {

namespace {

constexpr int64_t MaxOffset = std::numeric_limits<uint32_t>::max();
constexpr size_t MaxEntries = std::numeric_limits<uint16_t>::max();

std::string NameOf(const TZipHeader& Header) { return Utf16ToUtf8(Header.FileName.Text()); }

// Exactly the length fields' bytes are written, so a field must not promise more than is there.
void CheckLengths(const TZipHeader& Header) {
  if (Header.FileNameLength > Header.FileName.Bytes.size() || Header.ExtraFieldLength > Header.ExtraField.size() ||
      Header.FileCommentLength > Header.FileComment.Bytes.size()) {
    throw EArgumentOutOfRange();
  }
}

// The records have 16-bit counts and lengths and 32-bit sizes and offsets; nothing is cut to fit.
void CheckEntryFits(const TZipHeader& Header, int64_t DataSize, int64_t EntryStart, size_t EntryCount) {
  if (EntryCount >= MaxEntries) throw EZipException("Zip file cannot hold more than 65535 entries");
  if (Header.FileName.Bytes.size() > MaxFieldLength) throw EZipException("Entry name longer than 65535 bytes");
  if (DataSize > MaxOffset) throw EZipException("Entry data of 4 GiB or more: " + NameOf(Header));
  // Stored data keeps its size; any other method's size is known only once it is written.
  const int64_t KnownEnd = EntryStart + SignatureSize + LocalHeaderFixedSize + Header.FileNameLength +
                           Header.ExtraFieldLength + (CompressionOf(Header) == MethodStored ? DataSize : 0);
  if (KnownEnd > MaxOffset) throw EZipException("Zip file would grow beyond 4 GiB: " + NameOf(Header));
}

// Signature, fixed part, name and extra field, for one checked write.
TBytes LocalHeaderRecord(const TZipHeader& Header) {
  const TSignatureBytes Signature = PackSignature(LocalHeaderSignature);
  const TLocalHeaderBytes Fixed = PackLocalHeader(Header);
  TBytes Record(Signature.begin(), Signature.end());
  Record.insert(Record.end(), Fixed.begin(), Fixed.end());
  Record.insert(Record.end(), Header.FileName.Bytes.begin(), Header.FileName.Bytes.begin() + Header.FileNameLength);
  Record.insert(Record.end(), Header.ExtraField.begin(), Header.ExtraField.begin() + Header.ExtraFieldLength);
  return Record;
}

}  // namespace

void TEntrySteps::Begin(TZipHeader& LocalHeader, int64_t DataSize, const TZipHeader* CentralHeader) const {
  CheckEntryFits(LocalHeader, DataSize, FEndFileData, FFiles.size());
  CheckLengths(LocalHeader);
  if (CentralHeader != nullptr) CheckLengths(*CentralHeader);
  LocalHeader.LocalHeaderOffset = static_cast<uint32_t>(FEndFileData);
  LocalHeader.MadeByVersion = std::max(LocalHeader.MadeByVersion, VersionDefault);
  LocalHeader.RequiredVersion = std::max(LocalHeader.RequiredVersion, VersionDefault);
}

int64_t TEntrySteps::WriteLocalHeader(const TZipHeader& LocalHeader, const TBytes* Data) {
  FStream.Seek(FEndFileData, soBeginning);
  TBytes Record = LocalHeaderRecord(LocalHeader);
  const auto HeaderSize = static_cast<int32_t>(Record.size());
  if (Data == nullptr) {
    WriteChecked(FStream, Record.data(), HeaderSize);
  } else {
    // One call for both: a stream that takes less than the header fails as the header's own
    // checked write would; what it takes beyond the header is data.
    Record.insert(Record.end(), Data->begin(), Data->end());
    const int32_t Done = std::max(FStream.Write(Record.data(), static_cast<int32_t>(Record.size())), 0);
    if (Done < HeaderSize) throw EZipException("Error writing zip file");
    FStream.WriteBuffer(Record.data() + Done, static_cast<int64_t>(Record.size()) - Done);
  }
  return FEndFileData + HeaderSize;
}

void TEntrySteps::End(TZipHeader& LocalHeader, PZipHeader CentralHeader, int64_t EntryDataStart,
                        int64_t EntryDataEnd, bool RewriteLocalHeader) {
  if (EntryDataEnd > MaxOffset) throw EZipException("Zip file would grow beyond 4 GiB: " + NameOf(LocalHeader));
  LocalHeader.CompressedSize = static_cast<uint32_t>(EntryDataEnd - EntryDataStart);
  if (RewriteLocalHeader) {
    FStream.Seek(int64_t{LocalHeader.LocalHeaderOffset} + SignatureSize, soBeginning);
    const TLocalHeaderBytes Fixed = PackLocalHeader(LocalHeader);
    WriteChecked(FStream, Fixed.data(), LocalHeaderFixedSize);
  }

  TZipHeader Entry = CentralHeader != nullptr ? *CentralHeader : LocalHeader;
  Entry.MadeByVersion = LocalHeader.MadeByVersion;
  Entry.RequiredVersion = LocalHeader.RequiredVersion;
  Entry.CRC32 = LocalHeader.CRC32;
  Entry.CompressedSize = LocalHeader.CompressedSize;
  Entry.UncompressedSize = LocalHeader.UncompressedSize;
  Entry.LocalHeaderOffset = LocalHeader.LocalHeaderOffset;
  if (CentralHeader != nullptr) *CentralHeader = Entry;
  FFiles.push_back(std::move(Entry));
  FEndFileData = EntryDataEnd;
}

}  // namespace corvane
