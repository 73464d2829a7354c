// Deflate data that is in memory at once, a file whole or a piece of a large one, in one call:
// by libdeflate, or, for small data at the levels up to 9, by zlib. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// Appends to Out the raw deflate data of the Size bytes at Data, ending with a final block, at
// one of libdeflate's levels from 1 (the fastest) to 12 (the smallest); zlib, where it deflates,
// takes the same number. EArgumentOutOfRange for another level, EZCompressionError when the
// compressor fails.
void DeflateWhole(const uint8_t* Data, size_t Size, int Level, TBytes& Out);

}  // namespace corvane
