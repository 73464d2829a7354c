// Deflate for tests: zlib called directly, as a reference independent of the engine's adapters,
// and the engine's compressor in one call.
#pragma once

#include <zlib.h>

#include "archive/ZStream.hpp"
#include "platform/Stream.hpp"

namespace corvane::test {

// Window bits for raw deflate, as ZIP entries hold it.
inline constexpr int RawWindowBits = -15;

// zlib's own one-shot deflate and inflate.
TBytes ZLibDeflate(const TBytes& Data, int Level = Z_DEFAULT_COMPRESSION, int WindowBits = RawWindowBits);
TBytes ZLibInflate(const TBytes& Compressed, int WindowBits = RawWindowBits);

// Everything the engine's compressor makes of Data, completed by Finish.
TBytes CompressThroughAdapter(const TBytes& Data, TZCompressionLevel Level = zcDefault,
                              int WindowBits = RawWindowBits);

}  // namespace corvane::test
