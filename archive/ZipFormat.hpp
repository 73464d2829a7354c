// The ZIP format's numbers, each named once: signatures, record sizes, methods, flag bits, hosts,
// versions and attributes.
#pragma once

#include <cstdint>

namespace corvane {

// Record signatures, as the little-endian 32-bit words that begin each record.
inline constexpr uint32_t LocalHeaderSignature = 0x04034b50;    // "PK\3\4"
inline constexpr uint32_t CentralHeaderSignature = 0x02014b50;  // "PK\1\2"
inline constexpr uint32_t EndRecordSignature = 0x06054b50;      // "PK\5\6"

inline constexpr int32_t SignatureSize = 4;
inline constexpr int32_t LocalHeaderFixedSize = 26;    // after the signature
inline constexpr int32_t CentralHeaderFixedSize = 42;  // after the signature
inline constexpr int32_t EndRecordFixedSize = 18;      // after the signature, before the comment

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
inline constexpr uint16_t FlagEncrypted = 0x0001;       // bit 0: the data is encrypted
inline constexpr uint16_t FlagDataDescriptor = 0x0008;  // bit 3: CRC and sizes follow the data
inline constexpr uint16_t FlagUTF8 = 0x0800;            // bit 11: name and comment are UTF-8

// "Made by": the host in the high byte, the ZIP version times ten in the low one.
inline constexpr uint8_t HostMsDos = 0;
inline constexpr uint8_t HostUnix = 3;
inline constexpr uint16_t MadeBy(uint8_t Host, uint8_t Version) { return static_cast<uint16_t>(Host << 8 | Version); }
inline constexpr uint8_t HostOf(uint16_t MadeByVersion) { return static_cast<uint8_t>(MadeByVersion >> 8); }

// Version needed to extract: 2.0 covers deflate, folders and traditional encryption.
inline constexpr uint16_t VersionDefault = 20;

// External attributes: MS-DOS attributes in the low byte; from a Unix host, the file's mode in
// the high 16 bits.
inline constexpr uint32_t DosDirectory = 0x10;
inline constexpr uint32_t UnixRegularFile = 0100000;
inline constexpr uint32_t UnixDirectory = 0040000;
inline constexpr int UnixModeShift = 16;

}  // namespace corvane
