// One piece of a large entry's deflate data, compressed apart from the others so that pieces can
// be compressed at once: deflated whole and, unless it is the last, its final block made an
// ordinary one and followed by an empty stored block on a byte boundary, so that the pieces
// joined in order are one valid raw deflate stream. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// The Size bytes at Data deflated at Level (WholeDeflate.hpp). EZCompressionError when the
// compressor fails, EZDecompressionError when what it made does not read back as one stream.
TBytes DeflatePiece(const uint8_t* Data, size_t Size, int Level, bool Last);

}  // namespace corvane
