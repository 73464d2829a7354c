#include "archive/format/PieceIndex.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/format/ExtraFields.hpp"
#include "archive/format/LittleEndian.hpp"

namespace corvane {

namespace {

constexpr uint8_t IndexVersion = 1;
constexpr size_t FixedSize = 5;  // version and unit size

// Stored blocks, the most deflate needs, cost 5 bytes in 65,535, and a piece's join 10 more.
uint64_t MostDeflated(uint64_t Size) { return Size + Size / 8 + 64; }

}  // namespace

TBytes PieceIndexField(uint64_t PieceSize, std::span<const uint64_t> Lengths) {
  if (Lengths.size() < 2 || PieceSize == 0) return {};
  const size_t PerUnit = (Lengths.size() + MaxIndexUnits - 1) / MaxIndexUnits;
  const uint64_t UnitSize = PieceSize * PerUnit;
  const size_t Units = (Lengths.size() + PerUnit - 1) / PerUnit;
  if (UnitSize > MaxIndexUnitSize || Units < 2) return {};
  std::vector<uint32_t> UnitLengths;
  UnitLengths.reserve(Units);
  for (size_t First = 0; First < Lengths.size(); First += PerUnit) {
    uint64_t Length = 0;
    for (size_t Piece = First; Piece < std::min(First + PerUnit, Lengths.size()); ++Piece)
      Length += Lengths[Piece];
    if (Length > UINT32_MAX) return {};
    UnitLengths.push_back(static_cast<uint32_t>(Length));
  }
  return MakeExtraField(ExtraPieceIndex, static_cast<uint16_t>(FixedSize + 4 * Units), [&](TFieldWriter& Writer) {
    Writer.U8(IndexVersion).U32(static_cast<uint32_t>(UnitSize));
    for (const uint32_t Length : UnitLengths) Writer.U32(Length);
  });
}

std::optional<TPieceIndex> ParsePieceIndex(std::span<const uint8_t> Data, uint64_t CompressedSize,
                                           uint64_t UncompressedSize) {
  if (Data.size() < FixedSize || (Data.size() - FixedSize) % 4 != 0 || Data[0] != IndexVersion)
    return std::nullopt;
  TPieceIndex Index;
  TFieldReader Reader(Data.data() + 1);  // past the version
  Reader.U32(Index.UnitSize);
  const size_t Units = (Data.size() - FixedSize) / 4;
  if (Index.UnitSize == 0 || Index.UnitSize > MaxIndexUnitSize || Units < 2 || Units > MaxIndexUnits ||
      (UncompressedSize + Index.UnitSize - 1) / Index.UnitSize != Units) {
    return std::nullopt;
  }
  Index.Starts.reserve(Units + 1);
  uint64_t Start = 0;
  for (size_t Unit = 0; Unit < Units; ++Unit) {
    Index.Starts.push_back(Start);
    uint32_t Length = 0;
    Reader.U32(Length);
    if (Length == 0 || Length > MostDeflated(Index.UnitLength(Unit, UncompressedSize))) return std::nullopt;
    Start += Length;
  }
  if (Start != CompressedSize) return std::nullopt;
  Index.Starts.push_back(Start);
  return Index;
}

}  // namespace corvane
