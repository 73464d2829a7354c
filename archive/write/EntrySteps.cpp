#include "archive/write/EntrySteps.hpp"

#include <algorithm>

#include "archive/codec/MethodTable.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/format/ZipRecords.hpp"

namespace corvane {

namespace {

// From this size an entry's data might not fit 32 bits once compressed (zlib's bound on what
// deflate makes of it, with room to spare for other methods), so its local header holds its sizes
// in a ZIP64 field, filled in once they are known.
constexpr uint64_t SmallestZip64Entry = Zip64Escape32 - (Zip64Escape32 >> 10);

std::string NameOf(const TZipHeader& Header) { return Utf16ToUtf8(Header.FileName.Text()); }

// Exactly the length fields' bytes are written, so a field must not promise more than is there.
void CheckLengths(const TZipHeader& Header) {
  if (Header.FileNameLength > Header.FileName.Bytes.size() ||
      Header.ExtraFieldLength > Header.ExtraField.size() ||
      Header.FileCommentLength > Header.FileComment.Bytes.size()) {
    throw EArgumentOutOfRange();
  }
}

// Names have a 16-bit length; nothing is cut to fit.
void CheckEntryFits(const TZipHeader& Header) {
  if (Header.FileName.Bytes.size() > MaxFieldLength) throw EZipException("Entry name longer than 65535 bytes");
}

// The fixed part and the extra field of a local header: with Zip64, both sizes escaped and held
// in a ZIP64 field before the caller's own fields.
struct TLocalParts {
  TLocalHeaderBytes Fixed;
  TBytes Extra;
};

TLocalParts LocalPartsOf(const TZipHeader& Header, bool Zip64) {
  TBytes Own(Header.ExtraField.begin(), Header.ExtraField.begin() + Header.ExtraFieldLength);
  if (!Zip64) return {PackLocalHeader(Header), std::move(Own)};
  TBytes Extra = Zip64ExtraField(Header, {.UncompressedSize = true, .CompressedSize = true});
  const TBytes Rest = WithoutZip64Field(Own);
  Extra.insert(Extra.end(), Rest.begin(), Rest.end());
  if (Extra.size() > MaxFieldLength) throw EArgumentOutOfRange();
  TZipHeader Escaped = Header;
  Escaped.CompressedSize = Escaped.UncompressedSize = Zip64Escape32;
  Escaped.ExtraFieldLength = static_cast<uint16_t>(Extra.size());
  return {PackLocalHeader(Escaped), std::move(Extra)};
}

// Signature, fixed part, name and extra field, for one checked write.
TBytes LocalHeaderRecord(const TZipHeader& Header, bool Zip64) {
  const TSignatureBytes Signature = PackSignature(LocalHeaderSignature);
  const TLocalParts Parts = LocalPartsOf(Header, Zip64);
  TBytes Record(Signature.begin(), Signature.end());
  Record.insert(Record.end(), Parts.Fixed.begin(), Parts.Fixed.end());
  Record.insert(Record.end(), Header.FileName.Bytes.begin(),
                Header.FileName.Bytes.begin() + Header.FileNameLength);
  Record.insert(Record.end(), Parts.Extra.begin(), Parts.Extra.end());
  return Record;
}

}  // namespace

void TEntrySteps::Begin(TZipHeader& LocalHeader, int64_t DataSize, const TZipHeader* CentralHeader) {
  CheckEntryFits(LocalHeader);
  CheckLengths(LocalHeader);
  if (CentralHeader != nullptr) CheckLengths(*CentralHeader);
  FZip64Local = static_cast<uint64_t>(DataSize) >= SmallestZip64Entry;
  LocalHeader.LocalHeaderOffset = static_cast<uint64_t>(FEndFileData);
  LocalHeader.MadeByVersion = std::max(LocalHeader.MadeByVersion, VersionDefault);
  LocalHeader.RequiredVersion =
      std::max({LocalHeader.RequiredVersion, FZip64Local ? VersionZip64 : VersionDefault,
                VersionNeededToExtract(CompressionOf(LocalHeader))});
}

int64_t TEntrySteps::WriteLocalHeader(const TZipHeader& LocalHeader, const TBytes* Data) {
  FStream.Seek(FEndFileData, soBeginning);
  FDescriptor = FForward && Data == nullptr;
  TZipHeader Sent = LocalHeader;
  if (FDescriptor) {
    Sent.Flag |= FlagDataDescriptor;
    Sent.CRC32 = 0;
    Sent.CompressedSize = Sent.UncompressedSize = 0;
  }
  TBytes Record = LocalHeaderRecord(Sent, FZip64Local);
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
  LocalHeader.CompressedSize = static_cast<uint64_t>(EntryDataEnd - EntryDataStart);
  if (!FZip64Local &&
      (LocalHeader.CompressedSize >= Zip64Escape32 || LocalHeader.UncompressedSize >= Zip64Escape32))
    throw EZipException("Entry data grew to 4 GiB or more, beyond room for its sizes: " + NameOf(LocalHeader));
  if (FDescriptor) {
    LocalHeader.Flag |= FlagDataDescriptor;
    const TBytes Record = SignedDataDescriptor(
        {LocalHeader.CRC32, LocalHeader.CompressedSize, LocalHeader.UncompressedSize}, FZip64Local);
    WriteChecked(FStream, Record.data(), static_cast<int32_t>(Record.size()));
  } else if (RewriteLocalHeader) {
    const TLocalParts Parts = LocalPartsOf(LocalHeader, FZip64Local);
    const auto Start = static_cast<int64_t>(LocalHeader.LocalHeaderOffset);
    FStream.Seek(Start + SignatureSize, soBeginning);
    WriteChecked(FStream, Parts.Fixed.data(), LocalHeaderFixedSize);
    if (FZip64Local) {
      FStream.Seek(Start + SignatureSize + LocalHeaderFixedSize + LocalHeader.FileNameLength, soBeginning);
      WriteChecked(FStream, Parts.Extra.data(), static_cast<int32_t>(Parts.Extra.size()));
    }
  }

  TZipHeader Entry = CentralHeader != nullptr ? *CentralHeader : LocalHeader;
  Entry.MadeByVersion = LocalHeader.MadeByVersion;
  Entry.Flag |= LocalHeader.Flag & FlagDataDescriptor;
  Entry.RequiredVersion = LocalHeader.RequiredVersion;
  Entry.CRC32 = LocalHeader.CRC32;
  Entry.CompressedSize = LocalHeader.CompressedSize;
  Entry.UncompressedSize = LocalHeader.UncompressedSize;
  Entry.LocalHeaderOffset = LocalHeader.LocalHeaderOffset;
  if (CentralHeader != nullptr) *CentralHeader = Entry;
  FFiles.push_back(std::move(Entry));
  FEndFileData = FDescriptor ? FStream.Position() : EntryDataEnd;
}

void TEntrySteps::AddCentralField(const TBytes& Field) {
  TZipHeader& Entry = FFiles.back();
  // Room kept for the ZIP64 field that the directory may put before the others.
  constexpr size_t Zip64Room = 32;
  if (Field.empty() || size_t{Entry.ExtraFieldLength} + Field.size() + Zip64Room > MaxFieldLength) return;
  Entry.ExtraField.resize(Entry.ExtraFieldLength);
  Entry.ExtraField.insert(Entry.ExtraField.end(), Field.begin(), Field.end());
  Entry.ExtraFieldLength = static_cast<uint16_t>(Entry.ExtraField.size());
}

}  // namespace corvane
