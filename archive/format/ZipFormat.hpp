// The ZIP format's numbers, each named once: signatures, record sizes, methods, flag bits, hosts,
// versions and attributes.
#pragma once

#include <cstdint>

namespace corvane {

// Record signatures, as the little-endian 32-bit words that begin each record.
inline constexpr uint32_t LocalHeaderSignature = 0x04034b50;     // "PK\3\4"
inline constexpr uint32_t CentralHeaderSignature = 0x02014b50;   // "PK\1\2"
inline constexpr uint32_t EndRecordSignature = 0x06054b50;       // "PK\5\6"
inline constexpr uint32_t Zip64EndRecordSignature = 0x06064b50;  // "PK\6\6"
inline constexpr uint32_t Zip64LocatorSignature = 0x07064b50;    // "PK\6\7"
// Optional before a data descriptor's CRC-32 and sizes, which follow the data of an entry with bit 3.
inline constexpr uint32_t DataDescriptorSignature = 0x08074b50;  // "PK\7\8"

inline constexpr int32_t SignatureSize = 4;
inline constexpr int32_t LocalHeaderFixedSize = 26;     // after the signature
inline constexpr int32_t CentralHeaderFixedSize = 42;   // after the signature
inline constexpr int32_t EndRecordFixedSize = 18;       // after the signature, before the comment
inline constexpr int32_t Zip64EndRecordFixedSize = 52;  // after the signature, before extensible data
inline constexpr int32_t Zip64LocatorFixedSize = 16;    // after the signature

// Where a classic field cannot hold a value, it holds this and the ZIP64 records the value.
inline constexpr uint16_t Zip64Escape16 = 0xFFFF;
inline constexpr uint32_t Zip64Escape32 = 0xFFFFFFFF;

// Extra fields: a 16-bit id and a 16-bit length before each field's data.
inline constexpr int32_t ExtraFieldHeaderSize = 4;
inline constexpr uint16_t ExtraZip64 = 0x0001;  // 64-bit sizes, offset and disk of escaped fields

// What a 16-bit length field can hold: names, extra fields and comments.
inline constexpr int32_t MaxFieldLength = 0xFFFF;

// Compression methods, the low byte of a header's method field.
inline constexpr uint8_t MethodStored = 0;
inline constexpr uint8_t MethodDeflate = 8;
inline constexpr uint8_t MethodDeflate64 = 9;
inline constexpr uint8_t MethodBzip2 = 12;
inline constexpr uint8_t MethodLzma = 14;
inline constexpr uint8_t MethodZstd = 93;
inline constexpr uint8_t MethodXz = 95;
inline constexpr uint8_t MethodPpmd = 98;
inline constexpr uint8_t MethodAes = 99;  // WinZip AES: the real method is in its extra field

// General purpose flag bits.
inline constexpr uint16_t FlagEncrypted = 0x0001;         // bit 0: the data is encrypted
inline constexpr uint16_t FlagDataDescriptor = 0x0008;    // bit 3: CRC and sizes follow the data
inline constexpr uint16_t FlagStrongEncryption = 0x0040;  // bit 6: PKWARE's strong encryption, not read
inline constexpr uint16_t FlagUTF8 = 0x0800;              // bit 11: name and comment are UTF-8

// "Made by": the host in the high byte, the ZIP version times ten in the low one.
inline constexpr uint8_t HostMsDos = 0;
inline constexpr uint8_t HostUnix = 3;
inline constexpr uint16_t MadeBy(uint8_t Host, uint8_t Version) {
  return static_cast<uint16_t>(Host << 8 | Version);
}
inline constexpr uint8_t HostOf(uint16_t MadeByVersion) { return static_cast<uint8_t>(MadeByVersion >> 8); }

// Version needed to extract: 2.0 covers deflate, folders and traditional encryption; 4.5 ZIP64.
inline constexpr uint16_t VersionDefault = 20;
inline constexpr uint16_t VersionZip64 = 45;
inline constexpr uint16_t VersionAes = 51;

// Traditional encryption: 12 bytes before the data, the last one a check byte, the CRC-32's
// high byte or, with bit 3, the high byte of the time.
inline constexpr int32_t TraditionalHeaderSize = 12;

// WinZip AES. Its extra field (id 0x9901, 7 bytes): vendor version, vendor id "AE", strength,
// the real method. The data: salt, 2-byte password verifier, the ciphertext, then a 10-byte
// HMAC-SHA1 code over the ciphertext. AE-1 keeps the CRC-32; AE-2 stores 0 in its place.
inline constexpr uint16_t AesExtraFieldId = 0x9901;
inline constexpr uint16_t AesExtraFieldSize = 7;
inline constexpr uint16_t AesVendorAE1 = 1;
inline constexpr uint16_t AesVendorAE2 = 2;
inline constexpr uint16_t AesVendorId = 0x4541;  // "AE", little-endian
inline constexpr uint8_t AesStrength128 = 1;
inline constexpr uint8_t AesStrength192 = 2;
inline constexpr uint8_t AesStrength256 = 3;
inline constexpr int32_t AesVerifierSize = 2;
inline constexpr int32_t AesCodeSize = 10;
inline constexpr int AesKeyIterations = 1000;  // PBKDF2-HMAC-SHA1
// The key, and the salt, of each strength: 16/8, 24/12, 32/16 bytes.
inline constexpr int32_t AesKeySize(uint8_t Strength) { return 8 + 8 * Strength; }
inline constexpr int32_t AesSaltSize(uint8_t Strength) { return 4 + 4 * Strength; }

// External attributes: MS-DOS attributes in the low byte; from a Unix host, the file's mode in
// the high 16 bits.
inline constexpr uint32_t DosDirectory = 0x10;
inline constexpr uint32_t UnixRegularFile = 0100000;
inline constexpr uint32_t UnixDirectory = 0040000;
inline constexpr uint32_t UnixSymbolicLink = 0120000;  // the entry's data is the link's target
inline constexpr uint32_t UnixTypeMask = 0170000;
inline constexpr uint32_t UnixPermissions = 0777;  // read, write, execute; no set-id or sticky bit
inline constexpr int UnixModeShift = 16;

// NTFS times: 4 reserved bytes, then tagged attributes; tag 1 holds the modification, access
// and creation times as 64-bit counts of 100 ns since 1601-01-01 UTC.
inline constexpr uint16_t ExtraNtfs = 0x000a;
inline constexpr uint16_t NtfsTimesTag = 1;
inline constexpr uint16_t NtfsTimesSize = 24;
// Extended timestamp ("UT"): a flags byte (bit 0: the modification time follows), then 32-bit
// seconds since 1970-01-01 UTC; the central directory's copy holds the modification time only.
inline constexpr uint16_t ExtraExtendedTime = 0x5455;
inline constexpr uint8_t ExtendedTimeModified = 0x01;
// Unicode comment ("uc") and path ("up"): version 1, the CRC-32 of the stored comment or name
// they stand for, then its UTF-8 form.
inline constexpr uint16_t ExtraUnicodeComment = 0x6375;
inline constexpr uint16_t ExtraUnicodePath = 0x7075;
inline constexpr uint8_t UnicodeFieldVersion = 1;
// The engine's own ("CP" on disk): where the pieces of a deflated entry begin (PieceIndex.hpp).
inline constexpr uint16_t ExtraPieceIndex = 0x5043;

}  // namespace corvane
