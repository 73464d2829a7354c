// Where the final block of a raw deflate stream begins and ends, found by walking its blocks'
// codes without making their bytes: neither zlib nor libdeflate says where its blocks are, and
// inflating a piece only to find them cost a fifth again of deflating it. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

// In bits from the stream's start.
struct TFinalBlock {
  size_t HeaderBit;
  size_t EndBit;
};

// The final block of the Size bytes at Data, which must be one raw deflate stream of exactly
// InflatedSize bytes ending in its last byte. EZDecompressionError "data error" otherwise.
TFinalBlock FindFinalBlock(const uint8_t* Data, size_t Size, uint64_t InflatedSize);

}  // namespace corvane
