// One piece of a large entry's deflate data, compressed apart from the others so that pieces can
// be compressed at once: primed with the data before it as dictionary and, unless it is the
// last, ended with a sync flush on a byte boundary, so that the pieces joined in order are one
// valid raw deflate stream. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// The last 32 KiB before a piece: all that deflate can refer back to.
inline constexpr size_t DeflateWindowSize = 32 * 1024;

// Data compressed at zlib's default level; Dictionary (up to DeflateWindowSize bytes) is the data
// just before it. EZCompressionError when zlib fails.
TBytes DeflateChunk(const uint8_t* Dictionary, size_t DictionarySize, const uint8_t* Data, size_t Size,
                    bool Last);

}  // namespace corvane
