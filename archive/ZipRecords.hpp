// The on-disk ZIP records, packed and unpacked field by field in little-endian order.
// Internal to the engine.
#pragma once

#include <array>
#include <cstdint>

#include "archive/ZipFile.hpp"

namespace corvane {

inline constexpr uint32_t LocalHeaderSignature = 0x04034b50;    // "PK\3\4"
inline constexpr uint32_t CentralHeaderSignature = 0x02014b50;  // "PK\1\2"
inline constexpr uint32_t EndRecordSignature = 0x06054b50;      // "PK\5\6"

inline constexpr int32_t SignatureSize = 4;
inline constexpr int32_t LocalHeaderFixedSize = 26;    // after the signature
inline constexpr int32_t CentralHeaderFixedSize = 42;  // after the signature
inline constexpr int32_t EndRecordFixedSize = 18;      // after the signature, before the comment

inline constexpr uint16_t FlagDataDescriptor = 0x0008;  // bit 3: CRC and sizes follow the data
inline constexpr uint16_t FlagUTF8 = 0x0800;            // bit 11: name and comment are UTF-8

// What a 16-bit length field can hold: names, extra fields and comments.
inline constexpr int32_t MaxFieldLength = 0xFFFF;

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
