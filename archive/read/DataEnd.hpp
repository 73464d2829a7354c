// Where the data of an entry whose sizes follow it in a data descriptor ends, for the walk over
// local headers, whether the archive can be seeked or only read forward. Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/format/ZipRecords.hpp"
#include "platform/Stream.hpp"

namespace corvane {

// The data's end, past the descriptor, and what the descriptor says.
struct TDataEnd {
  int64_t Next = 0;
  TDataDescriptor Descriptor;
};

// Whether what follows an entry at Position is another entry, the directory, the end records or
// the end of the stream.
bool RecordOrEnd(TStream& Stream, int64_t Position);

// The descriptor right at At, signed or not, with 32- or 64-bit sizes, that gives Found's sizes
// and, where CheckCrc, its CRC-32: the one that ends data whose method's own end is at At.
std::optional<TDataEnd> DescriptorAt(TStream& Stream, int64_t At, const TDataDescriptor& Found, bool CheckCrc);

// The stored bytes of an entry that nothing here decodes (stored, or encrypted), from DataStart up
// to the first signed descriptor whose compressed size is its distance from DataStart and that
// something the walk knows follows; for stored data its size and CRC-32 must be those of the bytes
// before it too. Read once, in order, as they are scanned: a byte is handed out once no descriptor
// can begin at it, so the scan holds a few dozen bytes beyond what it handed out.
class TDescriptorScan final : public TStream {
public:
  // Source is read from DataStart on; positions here are Source's.
  TDescriptorScan(TStream& Source, int64_t DataStart, bool Stored);

  // All that is asked for unless the data ends: at the descriptor, or where Source ends without
  // one.
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // refused: 0
  // Only to where it stands.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Once Read has given 0: the descriptor that ends the data; none where Source ended first.
  const std::optional<TDataEnd>& End() const { return FEnd; }

private:
  // Scans further, reading more of Source where the bytes at hand do not tell.
  void Advance();
  std::optional<TDataEnd> DescriptorFrom(int64_t At, uint32_t CrcBefore) const;
  const uint8_t* At(int64_t Position) const { return FBytes.data() + (Position - FBytesStart); }

  TStream& FSource;
  const int64_t FDataStart;
  const bool FStored;
  TBytes FBytes;  // Source's bytes from FBytesStart to FRead
  int64_t FBytesStart;
  int64_t FRead;
  int64_t FHanded;   // bytes before it are handed out
  int64_t FScanned;  // no descriptor begins before it
  uint32_t FCrc = 0;  // of the bytes from FDataStart to FScanned
  bool FSourceEnded = false;
  bool FDone = false;
  std::optional<TDataEnd> FEnd;
};

}  // namespace corvane
