// Archives laid out byte by byte without the engine, so tests can state exactly what a reader
// meets, damage included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.hpp"

namespace corvane::test {

// One entry as the builder lays it out. Data is what is stored (already compressed); names,
// extra fields and comments are the stored bytes. Unset, the CRC is Data's and both sizes are
// Data's size. With bit 3 in Flag the local header has zero CRC and sizes, and a data descriptor
// follows the data.
struct TRawEntry {
  std::string Name;
  TBytes Data;
  uint16_t Flag = 0;
  TBytes Extra;
  std::string Comment;
  uint16_t Method = 0;
  std::optional<uint32_t> Crc;
  std::optional<uint32_t> CompressedSize;
  std::optional<uint32_t> UncompressedSize;
  std::string LocalName;                     // when not empty, the local header's name instead of Name
  TBytes LocalExtra;                         // when not empty, the local header's extra field instead of Extra
  uint16_t LocalFlag = 0;                    // or'ed into the local header's flag
  uint16_t MadeBy = 0x031E;                  // Unix, 3.0; 0x0014 for MS-DOS, 2.0
  uint32_t ExternalAttributes = 0x81A40000;  // a regular file of mode 0644 made on Unix
};

// An entry of Plain, stored (Method 0) or deflated (8), with its true CRC and sizes.
TRawEntry RawEntry(const std::string& Name, const TBytes& Plain, uint16_t Method);
// The same with bit 3: zero CRC and sizes in the local header, a data descriptor after the data.
TRawEntry RawDescriptorEntry(const std::string& Name, const TBytes& Plain, uint16_t Method);

struct TRawArchive {
  TBytes Bytes;
  uint32_t DirOffset = 0;  // where the central directory begins in Bytes
  uint32_t EndOffset = 0;  // where the end record begins in Bytes
};

// Prefix junk bytes, then the local headers and data, the central directory and the end record
// with Comment. Local header offsets count from the archive's first byte, the directory offset
// from Bytes[0].
TRawArchive LayOutArchive(const std::vector<TRawEntry>& Entries, std::string_view Comment = "",
                          size_t Prefix = 0);
// The bytes alone of LayOutArchive.
TBytes BuildArchive(const std::vector<TRawEntry>& Entries, std::string_view Comment = "", size_t Prefix = 0);
// The 22-byte end record.
TBytes EndRecordBytes(uint16_t TotalEntries, uint32_t DirSize, uint32_t DirOffset, uint16_t CommentLength);

// Little-endian fields: appended, overwritten in place and read.
void PutU16(TBytes& Bytes, uint16_t Value);
void PutU32(TBytes& Bytes, uint32_t Value);
void SetU16(TBytes& Bytes, size_t At, uint16_t Value);
void SetU32(TBytes& Bytes, size_t At, uint32_t Value);
uint16_t U16At(const TBytes& Bytes, size_t At);
uint32_t U32At(const TBytes& Bytes, size_t At);

}  // namespace corvane::test
