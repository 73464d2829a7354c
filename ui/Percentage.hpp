// The entry list's compression percentage.
#pragma once

#include <cstdint>

namespace corvane {

// CompressedSize * 100 / UncompressedSize as the list has always shown it: the quotient and the
// product each rounded to nearest in 80-bit extended precision (64-bit significand), the result
// rounded to the nearest integer, halves to even. An UncompressedSize of 0 gives 0.
int64_t CompressionPercentage(uint64_t CompressedSize, uint64_t UncompressedSize);

}  // namespace corvane
