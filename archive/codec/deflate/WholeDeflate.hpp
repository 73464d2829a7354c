// Deflate data that is in memory at once, a file whole or a piece of a large one, in one call:
// by libdeflate, or, for small data at the levels up to 9, by zlib. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// The engine's deflate levels, libdeflate's own: 1 the fastest, 12 the smallest; 10 to 12 search
// far harder, two to three times slower than 9 on text. zlib, where it deflates, takes the same
// number.
inline constexpr int DeflateMinLevel = 1;
inline constexpr int DeflateMaxLevel = 12;
inline constexpr int DeflateDefaultLevel = 6;

// Appends to Out the raw deflate data of the Size bytes at Data, ending with a final block.
// EArgumentOutOfRange for a level outside the range above, EZCompressionError when the
// compressor fails.
void DeflateWhole(const uint8_t* Data, size_t Size, int Level, TBytes& Out);

}  // namespace corvane
