// The piece index: an extra field of the engine's own (ExtraPieceIndex) in the central
// header of an entry deflated in pieces, each a deflate stream needing nothing from the one
// before, so that a reader can inflate them at once. Its data: a version byte (1), the
// uncompressed size of every unit but the last (32 bits), and the compressed length of each unit
// in order (32 bits each); a unit is one piece, or several in a row where the pieces are too many
// for the field. Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Stream.hpp"

namespace corvane {

// At most this many units, 16 KiB of lengths: a 2 GiB entry in 512 KiB pieces lists each.
inline constexpr size_t MaxIndexUnits = 4096;
// A unit is inflated whole into memory, so a larger one is not read by its pieces.
inline constexpr uint64_t MaxIndexUnitSize = 64 << 20;

struct TPieceIndex {
  uint64_t UnitSize = 0;
  // Where each unit begins in the entry's stored data, and at the end that data's size.
  std::vector<uint64_t> Starts;

  size_t Units() const { return Starts.size() - 1; }
  uint64_t UnitLength(size_t Unit, uint64_t DataSize) const {
    return Unit + 1 < Units() ? UnitSize : DataSize - UnitSize * Unit;
  }
};

// The field, header and all, for pieces of PieceSize bytes each but the last, of the compressed
// Lengths given; empty where there are fewer than two pieces or no index fits.
TBytes PieceIndexField(uint64_t PieceSize, std::span<const uint64_t> Lengths);

// The index a field's data describes, if it is sound for an entry of these sizes: two units or
// more, exactly as many as the uncompressed size needs, none empty or longer than deflate ever
// makes of it, tiling the compressed data.
std::optional<TPieceIndex> ParsePieceIndex(std::span<const uint8_t> Data, uint64_t CompressedSize,
                                           uint64_t UncompressedSize);

}  // namespace corvane
