// The on-disk ZIP records, packed and unpacked field by field in little-endian order.
// Internal to the engine.
#pragma once

#include <array>
#include <cstdint>

#include "archive/ZipFile.hpp"
#include "archive/ZipFormat.hpp"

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

// Exactly Count bytes in one stream call, or EZipException "Error reading zip file" /
// "Error writing zip file". A Count of 0 always succeeds.
void ReadChecked(TStream& Stream, void* Buffer, int32_t Count);
void WriteChecked(TStream& Stream, const void* Buffer, int32_t Count);

// What adding hands a compressor at a time: large pieces spare system calls, and deflate writes
// the same bytes however its input is cut.
inline constexpr int32_t AddPieceSize = 256 * 1024;

using TSignatureBytes = std::array<uint8_t, SignatureSize>;
using TLocalHeaderBytes = std::array<uint8_t, LocalHeaderFixedSize>;
using TCentralHeaderBytes = std::array<uint8_t, CentralHeaderFixedSize>;
using TEndRecordBytes = std::array<uint8_t, EndRecordFixedSize>;

TSignatureBytes PackSignature(uint32_t Signature);
uint32_t UnpackSignature(const TSignatureBytes& Bytes);

// RequiredVersion to ExtraFieldLength.
TLocalHeaderBytes PackLocalHeader(const TZipHeader& Header);
// Fills only RequiredVersion to ExtraFieldLength of Header.
void UnpackLocalHeader(const TLocalHeaderBytes& Bytes, TZipHeader& Header);

// MadeByVersion to LocalHeaderOffset.
TCentralHeaderBytes PackCentralHeader(const TZipHeader& Header);
// Fills only MadeByVersion to LocalHeaderOffset of Header.
void UnpackCentralHeader(const TCentralHeaderBytes& Bytes, TZipHeader& Header);

TEndRecordBytes PackEndRecord(const TZipEndRecord& EndRecord);
TZipEndRecord UnpackEndRecord(const TEndRecordBytes& Bytes);

// The code page that a record's Flag gives its name and comment.
uint16_t CodePageOf(uint16_t Flag);
// The registry key of a header: the low byte of its 16-bit method field.
TZipCompression CompressionOf(const TZipHeader& Header);

// One whole central record from the stream's position: signature ("Invalid Zip Central Header
// signature"), fixed part, name, extra field and comment (ReadChecked each).
TZipHeader ReadCentralHeader(TStream& Stream);
// Appends one whole central record. A length field longer than its member is an
// EArgumentOutOfRange, so a broken header never makes the writer read past its bytes.
void AppendCentralHeader(TBytes& Block, const TZipHeader& Header);

}  // namespace corvane
