#include "archive/format/ZipRecords.hpp"

#include <algorithm>
#include <limits>

#include "archive/format/EntryNames.hpp"
#include "archive/format/ExtraFields.hpp"
#include "archive/format/LittleEndian.hpp"

namespace corvane {

namespace {

// Each record's fixed fields in order, one list that a TFieldWriter packs and a TFieldReader
// unpacks, so the two directions cannot drift apart.
constexpr auto LocalHeaderFields = [](auto& Fields, auto& Header) {
  Fields.U16(Header.RequiredVersion)
      .U16(Header.Flag)
      .U16(Header.CompressionMethod)
      .U32(Header.ModifiedDateTime)
      .U32(Header.CRC32)
      .U32(Header.CompressedSize)
      .U32(Header.UncompressedSize)
      .U16(Header.FileNameLength)
      .U16(Header.ExtraFieldLength);
};

// The central header holds the local header's fields between its own.
constexpr auto CentralHeaderFields = [](auto& Fields, auto& Header) {
  Fields.U16(Header.MadeByVersion);
  // The shared list brings 26 bytes between 2 before and 14 after, 42 in all, so a field added to
  // it would change both records' sizes.
  LocalHeaderFields(Fields, Header);
  Fields.U16(Header.FileCommentLength)
      .U16(Header.DiskNumberStart)
      .U16(Header.InternalAttributes)
      .U32(Header.ExternalAttributes)
      .U32(Header.LocalHeaderOffset);
};

constexpr auto EndRecordFields = [](auto& Fields, auto& EndRecord) {
  Fields.U16(EndRecord.DiskNumber)
      .U16(EndRecord.CentralDirStartDisk)
      .U16(EndRecord.EntriesOnDisk)
      .U16(EndRecord.TotalEntries)
      .U32(EndRecord.CentralDirSize)
      .U32(EndRecord.CentralDirOffset)
      .U16(EndRecord.CommentLength);
};

constexpr auto Zip64EndRecordFields = [](auto& Fields, auto& EndRecord) {
  Fields.U64(EndRecord.RecordSize)
      .U16(EndRecord.MadeByVersion)
      .U16(EndRecord.RequiredVersion)
      .U32(EndRecord.DiskNumber)
      .U32(EndRecord.CentralDirStartDisk)
      .U64(EndRecord.EntriesOnDisk)
      .U64(EndRecord.TotalEntries)
      .U64(EndRecord.CentralDirSize)
      .U64(EndRecord.CentralDirOffset);
};

constexpr auto Zip64LocatorFields = [](auto& Fields, auto& Locator) {
  Fields.U32(Locator.Zip64EndRecordDisk)
      .U64(Locator.Zip64EndRecordOffset)
      .U32(Locator.TotalDisks);
};

// The writer gets only a pointer, so the widths in List must add up to the size of TRecordBytes,
// as 4 + 8 + 4 = 16 does for the locator.
template <class TRecordBytes, class TRecord, class TList>
TRecordBytes Pack(const TRecord& Record, const TList& List) {
  TRecordBytes Bytes{};
  TFieldWriter Writer(Bytes.data());
  List(Writer, Record);
  return Bytes;
}

// Fields that List leaves out keep their values, which lets a header be filled in stages.
template <class TRecordBytes, class TRecord, class TList>
void Unpack(const TRecordBytes& Bytes, TRecord& Record, const TList& List) {
  TFieldReader Reader(Bytes.data());
  List(Reader, Record);
}

TBytes ReadMember(TStream& Stream, uint16_t Length) {
  TBytes Bytes(Length);
  ReadChecked(Stream, Bytes.data(), Length);
  return Bytes;
}

// A member longer than Length is cut to it, so the bytes written match the length in the fixed
// part.
void AppendMember(TBytes& Block, const TBytes& Member, uint16_t Length) {
  if (Member.size() < Length) throw EArgumentOutOfRange();
  Block.insert(Block.end(), Member.begin(), Member.begin() + Length);
}

template <size_t N>
void AppendBytes(TBytes& Block, const std::array<uint8_t, N>& Bytes) {
  Block.insert(Block.end(), Bytes.begin(), Bytes.end());
}

}  // namespace

void ReadChecked(TStream& Stream, void* Buffer, int32_t Count) {
  if (Count != 0 && Stream.Read(Buffer, Count) != Count) throw EZipException("Error reading zip file");
}

int32_t ReadAvailable(TStream& Stream, void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  int32_t Filled = 0;
  while (Filled < Count) {
    const int32_t Got = Stream.Read(Target + Filled, Count - Filled);
    // An error answer ends the loop as the end of the stream does, so the result is never
    // negative.
    if (Got <= 0) break;
    Filled += Got;
  }
  return Filled;
}

void WriteChecked(TStream& Stream, const void* Buffer, int32_t Count) {
  if (Count != 0 && Stream.Write(Buffer, Count) != Count) throw EZipException("Error writing zip file");
}

TSignatureBytes PackSignature(uint32_t Signature) {
  TSignatureBytes Bytes{};
  TFieldWriter(Bytes.data()).U32(Signature);
  return Bytes;
}

uint32_t UnpackSignature(const TSignatureBytes& Bytes) {
  uint32_t Signature = 0;
  TFieldReader(Bytes.data()).U32(Signature);
  return Signature;
}

namespace {

// A descriptor's fields in order; one list for reading and writing.
template <class TFields, class TDescriptor>
void DescriptorFieldList(TFields& Fields, TDescriptor& Descriptor, bool Wide) {
  Fields.U32(Descriptor.CRC32);
  if (Wide) {
    Fields.U64(Descriptor.CompressedSize).U64(Descriptor.UncompressedSize);
  } else {
    Fields.U32(Descriptor.CompressedSize).U32(Descriptor.UncompressedSize);
  }
}

}  // namespace

TDataDescriptor UnpackDataDescriptor(const uint8_t* Bytes, bool Wide) {
  TDataDescriptor Descriptor;
  TFieldReader Reader(Bytes);
  DescriptorFieldList(Reader, Descriptor, Wide);
  return Descriptor;
}

TBytes SignedDataDescriptor(const TDataDescriptor& Descriptor, bool Wide) {
  TBytes Record(static_cast<size_t>(SignatureSize + DataDescriptorSize(Wide)));
  TFieldWriter Writer(Record.data());
  Writer.U32(DataDescriptorSignature);
  DescriptorFieldList(Writer, Descriptor, Wide);
  return Record;
}

TLocalHeaderBytes PackLocalHeader(const TZipHeader& Header) {
  return Pack<TLocalHeaderBytes>(Header, LocalHeaderFields);
}

void UnpackLocalHeader(const TLocalHeaderBytes& Bytes, TZipHeader& Header) {
  Unpack(Bytes, Header, LocalHeaderFields);
}

bool ReadLocalFixed(TStream& Stream, TZipHeader& Header) {
  std::array<uint8_t, SignatureSize + LocalHeaderFixedSize> Record{};
  const int32_t Got = Stream.Read(Record.data(), static_cast<int32_t>(Record.size()));
  TSignatureBytes Signature{};
  std::copy_n(Record.begin(), SignatureSize, Signature.begin());
  // An answer of 4 to 29 bytes passes if the signature matches, so true does not promise a
  // complete fixed part. On false Header is left as it was.
  if (Got < SignatureSize || UnpackSignature(Signature) != LocalHeaderSignature) return false;
  TLocalHeaderBytes Fixed{};
  std::copy_n(Record.begin() + SignatureSize, LocalHeaderFixedSize, Fixed.begin());
  UnpackLocalHeader(Fixed, Header);
  return true;
}

TCentralHeaderBytes PackCentralHeader(const TZipHeader& Header) {
  return Pack<TCentralHeaderBytes>(Header, CentralHeaderFields);
}

void UnpackCentralHeader(const TCentralHeaderBytes& Bytes, TZipHeader& Header) {
  Unpack(Bytes, Header, CentralHeaderFields);
}

TEndRecordBytes PackEndRecord(const TZipEndRecord& EndRecord) {
  return Pack<TEndRecordBytes>(EndRecord, EndRecordFields);
}

TZipEndRecord UnpackEndRecord(const TEndRecordBytes& Bytes) {
  TZipEndRecord EndRecord;
  Unpack(Bytes, EndRecord, EndRecordFields);
  return EndRecord;
}

TZip64EndRecordBytes PackZip64EndRecord(const TZip64EndRecord& EndRecord) {
  return Pack<TZip64EndRecordBytes>(EndRecord, Zip64EndRecordFields);
}

TZip64EndRecord UnpackZip64EndRecord(const TZip64EndRecordBytes& Bytes) {
  TZip64EndRecord EndRecord;
  Unpack(Bytes, EndRecord, Zip64EndRecordFields);
  return EndRecord;
}

TZip64LocatorBytes PackZip64Locator(const TZip64Locator& Locator) {
  return Pack<TZip64LocatorBytes>(Locator, Zip64LocatorFields);
}

TZip64Locator UnpackZip64Locator(const TZip64LocatorBytes& Bytes) {
  TZip64Locator Locator;
  Unpack(Bytes, Locator, Zip64LocatorFields);
  return Locator;
}

// The cap is half the maximum, so two such positions can be added without overflowing int64_t.
int64_t AsPosition(uint64_t Value) {
  return static_cast<int64_t>(std::min<uint64_t>(Value, std::numeric_limits<int64_t>::max() / 2));
}

// A value of exactly 0xFFFFFFFF counts as too large, because in a 32-bit field it would read as
// the escape.
TZip64Fields Zip64FieldsOf(const TZipHeader& Header) {
  return {Header.UncompressedSize >= Zip64Escape32, Header.CompressedSize >= Zip64Escape32,
          Header.LocalHeaderOffset >= Zip64Escape32};
}

// Tests for equality, since a value just unpacked from 32 bits cannot exceed the escape. Call it
// before ApplyZip64Field overwrites the fields.
TZip64Fields EscapedFields(const TZipHeader& Header) {
  return {Header.UncompressedSize == Zip64Escape32, Header.CompressedSize == Zip64Escape32,
          Header.LocalHeaderOffset == Zip64Escape32};
}

// Takes 8 bytes for each named value, so the size passed ahead must count the same flags that the
// lambda tests: two flags give 16 bytes.
TBytes Zip64ExtraField(const TZipHeader& Header, TZip64Fields Fields) {
  const int Count = int{Fields.UncompressedSize} + int{Fields.CompressedSize} + int{Fields.LocalHeaderOffset};
  return MakeExtraField(ExtraZip64, static_cast<uint16_t>(8 * Count), [&](TFieldWriter& Writer) {
    if (Fields.UncompressedSize) Writer.U64(Header.UncompressedSize);
    if (Fields.CompressedSize) Writer.U64(Header.CompressedSize);
    if (Fields.LocalHeaderOffset) Writer.U64(Header.LocalHeaderOffset);
  });
}

// Copies the other fields with their 4-byte headers. Where the walk finds the list malformed, the
// fields gathered so far are dropped in favour of the whole original.
TBytes WithoutZip64Field(const TBytes& Extra) {
  TBytes Kept;
  const bool WellFormed = ForEachExtraField(Extra, [&](const TExtraField& Field) {
    if (Field.Id == ExtraZip64) return;
    const auto Start = Extra.begin() + static_cast<ptrdiff_t>(Field.Start);
    Kept.insert(Kept.end(), Start, Start + static_cast<ptrdiff_t>(ExtraFieldHeaderSize + Field.Data.size()));
  });
  return WellFormed ? Kept : Extra;
}

// The values carry no tags, so Fields decides what each 8 bytes mean: with only CompressedSize and
// LocalHeaderOffset named, the first 8 are the compressed size. With 12 bytes of data, Left starts
// at 1 and the offset keeps the value it had.
void ApplyZip64Field(TZipHeader& Header, const TBytes& Extra, TZip64Fields Fields) {
  if (!Fields.Any()) return;
  ForEachExtraField(Extra, [&](const TExtraField& Zip64) {
    if (Zip64.Id != ExtraZip64) return;
    size_t Left = Zip64.Data.size() / 8;
    TFieldReader Reader(Zip64.Data.data());
    for (uint64_t* Field : {Fields.UncompressedSize ? &Header.UncompressedSize : nullptr,
                            Fields.CompressedSize ? &Header.CompressedSize : nullptr,
                            Fields.LocalHeaderOffset ? &Header.LocalHeaderOffset : nullptr}) {
      if (Field == nullptr || Left == 0) continue;
      Reader.U64(*Field);
      --Left;
    }
  });
}

TZipCompression CompressionOf(const TZipHeader& Header) {
  return static_cast<TZipCompression>(Header.CompressionMethod & 0xFF);
}

namespace {

[[noreturn]] void RaiseCentralSignature() { throw EZipException("Invalid Zip Central Header signature"); }

// What both readers do once the record's bytes are in Header.
void CompleteCentralHeader(TZipHeader& Header) {
  TagEntryText(Header);
  ApplyZip64Field(Header, Header.ExtraField, EscapedFields(Header));
}

}  // namespace

TZipHeader ReadCentralHeader(TStream& Stream) {
  TSignatureBytes Signature{};
  if (Stream.Read(Signature.data(), SignatureSize) != SignatureSize ||
      UnpackSignature(Signature) != CentralHeaderSignature)
    RaiseCentralSignature();

  TZipHeader Header;
  TCentralHeaderBytes Fixed{};
  ReadChecked(Stream, Fixed.data(), CentralHeaderFixedSize);
  UnpackCentralHeader(Fixed, Header);
  Header.FileName.Bytes = ReadMember(Stream, Header.FileNameLength);
  Header.ExtraField = ReadMember(Stream, Header.ExtraFieldLength);
  Header.FileComment.Bytes = ReadMember(Stream, Header.FileCommentLength);
  CompleteCentralHeader(Header);
  return Header;
}

size_t ReadCentralHeaderAt(std::span<const uint8_t> Data, TZipHeader& Header) {
  if (Data.size() >= SignatureSize) {
    TSignatureBytes Signature{};
    std::copy_n(Data.begin(), SignatureSize, Signature.begin());
    if (UnpackSignature(Signature) != CentralHeaderSignature) RaiseCentralSignature();
  }
  constexpr size_t FixedEnd = SignatureSize + CentralHeaderFixedSize;
  if (Data.size() < FixedEnd) return 0;
  TCentralHeaderBytes Fixed{};
  std::copy_n(Data.begin() + SignatureSize, CentralHeaderFixedSize, Fixed.begin());
  UnpackCentralHeader(Fixed, Header);
  const size_t NameEnd = FixedEnd + Header.FileNameLength;
  const size_t ExtraEnd = NameEnd + Header.ExtraFieldLength;
  const size_t RecordEnd = ExtraEnd + Header.FileCommentLength;
  if (Data.size() < RecordEnd) return 0;
  Header.FileName.Bytes.assign(Data.begin() + FixedEnd, Data.begin() + NameEnd);
  Header.ExtraField.assign(Data.begin() + NameEnd, Data.begin() + ExtraEnd);
  Header.FileComment.Bytes.assign(Data.begin() + ExtraEnd, Data.begin() + RecordEnd);
  CompleteCentralHeader(Header);
  return RecordEnd;
}

void AppendCentralHeader(TBytes& Block, const TZipHeader& Header) {
  // Has to precede the copy, which would otherwise run past the end of ExtraField.
  if (Header.ExtraField.size() < Header.ExtraFieldLength) throw EArgumentOutOfRange();
  const TBytes Stored(Header.ExtraField.begin(), Header.ExtraField.begin() + Header.ExtraFieldLength);
  const TZip64Fields Fields = Zip64FieldsOf(Header);
  TBytes Extra = WithoutZip64Field(Stored);
  // The copy takes the new length and version, so the caller's Header stays as given.
  TZipHeader Record = Header;
  if (Fields.Any()) {
    const TBytes Zip64 = Zip64ExtraField(Header, Fields);
    Extra.insert(Extra.begin(), Zip64.begin(), Zip64.end());
    // Raises 20 to 45 but leaves 51, the AES version, alone.
    Record.RequiredVersion = std::max(Record.RequiredVersion, VersionZip64);
  }
  // The rebuilt field can outgrow the stored one: 65,520 bytes plus a ZIP64 field of 4 + 24 make
  // 65,548, over the limit. Testing before the cast keeps the length from wrapping.
  if (Extra.size() > MaxFieldLength) throw EArgumentOutOfRange();
  Record.ExtraFieldLength = static_cast<uint16_t>(Extra.size());
  AppendBytes(Block, PackSignature(CentralHeaderSignature));
  AppendBytes(Block, PackCentralHeader(Record));
  AppendMember(Block, Header.FileName.Bytes, Header.FileNameLength);
  Block.insert(Block.end(), Extra.begin(), Extra.end());
  AppendMember(Block, Header.FileComment.Bytes, Header.FileCommentLength);
}

}  // namespace corvane
