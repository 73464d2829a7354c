// The on-disk ZIP records, packed and unpacked field by field in little-endian order.
// Internal to the engine.
#pragma once

#include <array>
#include <span>
#include <cstdint>

#include "archive/ZipFile.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

// The 18 bytes after the end of central directory signature.
struct TZipEndRecord {
  uint16_t DiskNumber = 0;
  uint16_t CentralDirStartDisk = 0;
  uint16_t EntriesOnDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t CentralDirSize = 0;
  uint32_t CentralDirOffset = 0;
  uint16_t CommentLength = 0;
};

// The 52 bytes after the ZIP64 end of central directory signature.
struct TZip64EndRecord {
  uint64_t RecordSize = Zip64EndRecordFixedSize - 8;  // what follows this field
  uint16_t MadeByVersion = 0;
  uint16_t RequiredVersion = 0;
  uint32_t DiskNumber = 0;
  uint32_t CentralDirStartDisk = 0;
  uint64_t EntriesOnDisk = 0;
  uint64_t TotalEntries = 0;
  uint64_t CentralDirSize = 0;
  uint64_t CentralDirOffset = 0;
};

// The 16 bytes after the ZIP64 locator's signature, which stands right before the end record.
struct TZip64Locator {
  uint32_t Zip64EndRecordDisk = 0;
  uint64_t Zip64EndRecordOffset = 0;
  uint32_t TotalDisks = 1;
};

// A data descriptor's fields after its signature, or where it has none.
struct TDataDescriptor {
  uint32_t CRC32 = 0;
  uint64_t CompressedSize = 0;
  uint64_t UncompressedSize = 0;
};
// A descriptor's length after the signature: sizes of 64 bits (Wide) where the entry is ZIP64.
inline constexpr int32_t DataDescriptorSize(bool Wide) { return Wide ? 20 : 12; }
// DataDescriptorSize(Wide) bytes.
TDataDescriptor UnpackDataDescriptor(const uint8_t* Bytes, bool Wide);
// The descriptor with its signature, as it follows an entry's data.
TBytes SignedDataDescriptor(const TDataDescriptor& Descriptor, bool Wide);

// Exactly Count bytes in one stream call, or EZipException "Error reading zip file" /
// "Error writing zip file". A Count of 0 always succeeds.
void ReadChecked(TStream& Stream, void* Buffer, int32_t Count);
void WriteChecked(TStream& Stream, const void* Buffer, int32_t Count);
// Up to Count bytes over as many reads as it takes, fewer only where the stream ends; the count.
int32_t ReadAvailable(TStream& Stream, void* Buffer, int32_t Count);

// What adding hands a compressor at a time: a large buffer spares system calls, and deflate writes
// the same bytes however its input is cut.
inline constexpr int32_t AddBufferSize = 256 * 1024;

using TSignatureBytes = std::array<uint8_t, SignatureSize>;
using TLocalHeaderBytes = std::array<uint8_t, LocalHeaderFixedSize>;
using TCentralHeaderBytes = std::array<uint8_t, CentralHeaderFixedSize>;
using TEndRecordBytes = std::array<uint8_t, EndRecordFixedSize>;
using TZip64EndRecordBytes = std::array<uint8_t, Zip64EndRecordFixedSize>;
using TZip64LocatorBytes = std::array<uint8_t, Zip64LocatorFixedSize>;

TSignatureBytes PackSignature(uint32_t Signature);
uint32_t UnpackSignature(const TSignatureBytes& Bytes);

// RequiredVersion to ExtraFieldLength. Sizes and offsets too large for their fields are written
// as the escape value, for a ZIP64 field to hold.
TLocalHeaderBytes PackLocalHeader(const TZipHeader& Header);
// Fills only RequiredVersion to ExtraFieldLength of Header.
void UnpackLocalHeader(const TLocalHeaderBytes& Bytes, TZipHeader& Header);
// A local header's signature and fixed part in one plain read, the fixed part unpacked into
// Header; false where the signature is not there. A fixed part cut short reads as zeros.
bool ReadLocalFixed(TStream& Stream, TZipHeader& Header);

// MadeByVersion to LocalHeaderOffset.
TCentralHeaderBytes PackCentralHeader(const TZipHeader& Header);
// Fills only MadeByVersion to LocalHeaderOffset of Header.
void UnpackCentralHeader(const TCentralHeaderBytes& Bytes, TZipHeader& Header);

TEndRecordBytes PackEndRecord(const TZipEndRecord& EndRecord);
TZipEndRecord UnpackEndRecord(const TEndRecordBytes& Bytes);
TZip64EndRecordBytes PackZip64EndRecord(const TZip64EndRecord& EndRecord);
TZip64EndRecord UnpackZip64EndRecord(const TZip64EndRecordBytes& Bytes);
TZip64LocatorBytes PackZip64Locator(const TZip64Locator& Locator);
TZip64Locator UnpackZip64Locator(const TZip64LocatorBytes& Bytes);

// Which of a record's fields a ZIP64 extra field holds, in the format's order.
struct TZip64Fields {
  bool UncompressedSize = false;
  bool CompressedSize = false;
  bool LocalHeaderOffset = false;
  bool Any() const { return UncompressedSize || CompressedSize || LocalHeaderOffset; }
};
// The fields of a central record that do not fit their 32 bits.
TZip64Fields Zip64FieldsOf(const TZipHeader& Header);
// The ZIP64 extra field holding those of Header's values that Fields names.
TBytes Zip64ExtraField(const TZipHeader& Header, TZip64Fields Fields);
// Extra without its ZIP64 field; unchanged where it has none or is not a well-formed list.
TBytes WithoutZip64Field(const TBytes& Extra);
// Takes the values that Fields names from Extra's ZIP64 field, in order, as far as it holds them.
void ApplyZip64Field(TZipHeader& Header, const TBytes& Extra, TZip64Fields Fields);
// The fields that a record read from disk escapes.
TZip64Fields EscapedFields(const TZipHeader& Header);

// A size or offset from a record as a stream position; one beyond what a stream can hold, as
// hostile records claim, as the farthest position, where nothing can be read.
int64_t AsPosition(uint64_t Value);

// The registry key of a header: the low byte of its 16-bit method field.
TZipCompression CompressionOf(const TZipHeader& Header);

// One whole central record from the stream's position: signature ("Invalid Zip Central Header
// signature"), fixed part, name, extra field and comment (ReadChecked each); escaped sizes and
// offset taken from its ZIP64 field.
TZipHeader ReadCentralHeader(TStream& Stream);
// The central record at the start of Data read into Header, a new one, as ReadCentralHeader
// reads it, but from memory and in place; returns its size, or 0 where Data ends before the
// record does. "Invalid Zip Central Header signature" as there.
size_t ReadCentralHeaderAt(std::span<const uint8_t> Data, TZipHeader& Header);
// Appends one whole central record, with a ZIP64 field of its own where its values need one (any
// stored ZIP64 field is replaced). A length field longer than its member is an
// EArgumentOutOfRange, so a broken header never makes the writer read past its bytes.
void AppendCentralHeader(TBytes& Block, const TZipHeader& Header);

}  // namespace corvane
