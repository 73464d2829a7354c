/*
 * Turns ZIP headers and end records into their on-disk bytes and back, one field at a time, so
 * that neither struct padding nor the machine's byte order reaches the archive. The pack and
 * unpack functions handle only the fixed part of a record. ReadCentralHeader and
 * AppendCentralHeader add the signature before it and the name, extra field and comment after it.
 * Those three parts take their sizes from length fields in the fixed part, which therefore has to
 * be unpacked first.
 */
#include "archive/ZipRecords.hpp"

#include "archive/EntryNames.hpp"

namespace corvane {

namespace {

// Writes little-endian fields one after another into a fixed record.
class TFieldWriter {
public:
  // Nothing here checks bounds: the widths chained by a caller must add up to no more than the
  // array behind Data.
  explicit TFieldWriter(uint8_t* Data) : FData(Data) {}
  TFieldWriter& U16(uint16_t Value) {
    *FData++ = static_cast<uint8_t>(Value);
    *FData++ = static_cast<uint8_t>(Value >> 8);
    return *this;
  }
  // Low half first: 0x02014b50 goes out as 50 4b, then 01 02.
  TFieldWriter& U32(uint32_t Value) { return U16(static_cast<uint16_t>(Value)).U16(static_cast<uint16_t>(Value >> 16)); }

private:
  uint8_t* FData;
};

// Reads little-endian fields one after another from a fixed record.
class TFieldReader {
public:
  explicit TFieldReader(const uint8_t* Data) : FData(Data) {}
  TFieldReader& U16(uint16_t& Value) {
    Value = static_cast<uint16_t>(FData[0] | FData[1] << 8);
    FData += 2;
    return *this;
  }
  TFieldReader& U32(uint32_t& Value) {
    uint16_t Low = 0;
    uint16_t High = 0;
    U16(Low).U16(High);
    // High is widened before the shift, because a uint16_t would be promoted to signed int and a
    // value of 0x8000 or more would run into its sign bit.
    Value = Low | static_cast<uint32_t>(High) << 16;
    return *this;
  }

private:
  const uint8_t* FData;
};

TBytes ReadMember(TStream& Stream, uint16_t Length) {
  TBytes Bytes(Length);
  ReadChecked(Stream, Bytes.data(), Length);
  return Bytes;
}

// Length is what the header declares. A longer member is cut to it and a shorter one throws, so
// the bytes written always agree with the length field already in Block.
void AppendMember(TBytes& Block, const TBytes& Member, uint16_t Length) {
  if (Member.size() < Length) throw EArgumentOutOfRange();
  Block.insert(Block.end(), Member.begin(), Member.begin() + Length);
}

template <size_t N>
void AppendBytes(TBytes& Block, const std::array<uint8_t, N>& Bytes) {
  Block.insert(Block.end(), Bytes.begin(), Bytes.end());
}

}  // namespace

// A short read is an error and is not retried. A count of zero never reaches the stream, so an
// empty member's data pointer is not used.
void ReadChecked(TStream& Stream, void* Buffer, int32_t Count) {
  if (Count != 0 && Stream.Read(Buffer, Count) != Count) throw EZipException("Error reading zip file");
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

// Five 16-bit and four 32-bit fields make the 26 bytes of LocalHeaderFixedSize. UnpackLocalHeader
// must list the same fields in the same order and widths.
TLocalHeaderBytes PackLocalHeader(const TZipHeader& Header) {
  TLocalHeaderBytes Bytes{};
  TFieldWriter(Bytes.data())
      .U16(Header.RequiredVersion)
      .U16(Header.Flag)
      .U16(Header.CompressionMethod)
      .U32(Header.ModifiedDateTime)
      .U32(Header.CRC32)
      .U32(Header.CompressedSize)
      .U32(Header.UncompressedSize)
      .U16(Header.FileNameLength)
      .U16(Header.ExtraFieldLength);
  return Bytes;
}

void UnpackLocalHeader(const TLocalHeaderBytes& Bytes, TZipHeader& Header) {
  TFieldReader(Bytes.data())
      .U16(Header.RequiredVersion)
      .U16(Header.Flag)
      .U16(Header.CompressionMethod)
      .U32(Header.ModifiedDateTime)
      .U32(Header.CRC32)
      .U32(Header.CompressedSize)
      .U32(Header.UncompressedSize)
      .U16(Header.FileNameLength)
      .U16(Header.ExtraFieldLength);
}

TCentralHeaderBytes PackCentralHeader(const TZipHeader& Header) {
  TCentralHeaderBytes Bytes{};
  TFieldWriter(Bytes.data())
      .U16(Header.MadeByVersion)
      .U16(Header.RequiredVersion)
      .U16(Header.Flag)
      .U16(Header.CompressionMethod)
      .U32(Header.ModifiedDateTime)
      .U32(Header.CRC32)
      .U32(Header.CompressedSize)
      .U32(Header.UncompressedSize)
      .U16(Header.FileNameLength)
      .U16(Header.ExtraFieldLength)
      .U16(Header.FileCommentLength)
      .U16(Header.DiskNumberStart)
      .U16(Header.InternalAttributes)
      .U32(Header.ExternalAttributes)
      .U32(Header.LocalHeaderOffset);
  return Bytes;
}

// Sets only the fixed fields; the name, extra field and comment in Header stay as they were.
void UnpackCentralHeader(const TCentralHeaderBytes& Bytes, TZipHeader& Header) {
  TFieldReader(Bytes.data())
      .U16(Header.MadeByVersion)
      .U16(Header.RequiredVersion)
      .U16(Header.Flag)
      .U16(Header.CompressionMethod)
      .U32(Header.ModifiedDateTime)
      .U32(Header.CRC32)
      .U32(Header.CompressedSize)
      .U32(Header.UncompressedSize)
      .U16(Header.FileNameLength)
      .U16(Header.ExtraFieldLength)
      .U16(Header.FileCommentLength)
      .U16(Header.DiskNumberStart)
      .U16(Header.InternalAttributes)
      .U32(Header.ExternalAttributes)
      .U32(Header.LocalHeaderOffset);
}

// Five 16-bit and two 32-bit fields, 18 bytes; the comment itself is not included, only its
// length.
TEndRecordBytes PackEndRecord(const TZipEndRecord& EndRecord) {
  TEndRecordBytes Bytes{};
  TFieldWriter(Bytes.data())
      .U16(EndRecord.DiskNumber)
      .U16(EndRecord.CentralDirStartDisk)
      .U16(EndRecord.EntriesOnDisk)
      .U16(EndRecord.TotalEntries)
      .U32(EndRecord.CentralDirSize)
      .U32(EndRecord.CentralDirOffset)
      .U16(EndRecord.CommentLength);
  return Bytes;
}

TZipEndRecord UnpackEndRecord(const TEndRecordBytes& Bytes) {
  TZipEndRecord EndRecord;
  TFieldReader(Bytes.data())
      .U16(EndRecord.DiskNumber)
      .U16(EndRecord.CentralDirStartDisk)
      .U16(EndRecord.EntriesOnDisk)
      .U16(EndRecord.TotalEntries)
      .U32(EndRecord.CentralDirSize)
      .U32(EndRecord.CentralDirOffset)
      .U16(EndRecord.CommentLength);
  return EndRecord;
}

// The high byte of the method field is dropped, so 0x0108 still selects method 8, deflate.
TZipCompression CompressionOf(const TZipHeader& Header) {
  return static_cast<TZipCompression>(Header.CompressionMethod & 0xFF);
}

TZipHeader ReadCentralHeader(TStream& Stream) {
  TSignatureBytes Signature{};
  // A plain read, so that a stream ending here is reported as a bad signature and not as a read
  // error.
  if (Stream.Read(Signature.data(), SignatureSize) != SignatureSize ||
      UnpackSignature(Signature) != CentralHeaderSignature)
    throw EZipException("Invalid Zip Central Header signature");

  TZipHeader Header;
  TCentralHeaderBytes Fixed{};
  ReadChecked(Stream, Fixed.data(), CentralHeaderFixedSize);
  UnpackCentralHeader(Fixed, Header);
  // The three parts follow each other without separators, so this order is fixed, and a zero
  // length must still be honoured as an empty part. Each length is 16 bits, which keeps each
  // buffer to 65535 bytes at most.
  Header.FileName.Bytes = ReadMember(Stream, Header.FileNameLength);
  Header.ExtraField = ReadMember(Stream, Header.ExtraFieldLength);
  Header.FileComment.Bytes = ReadMember(Stream, Header.FileCommentLength);
  TagEntryText(Header);
  return Header;
}

// Writes the layout ReadCentralHeader reads. If a member is shorter than its declared length, the
// exception leaves the parts appended before it in Block.
void AppendCentralHeader(TBytes& Block, const TZipHeader& Header) {
  AppendBytes(Block, PackSignature(CentralHeaderSignature));
  AppendBytes(Block, PackCentralHeader(Header));
  AppendMember(Block, Header.FileName.Bytes, Header.FileNameLength);
  AppendMember(Block, Header.ExtraField, Header.ExtraFieldLength);
  AppendMember(Block, Header.FileComment.Bytes, Header.FileCommentLength);
}

}  // namespace corvane
