// zlib's stream state for the deflate adapters. It stays at one address (zlib keeps a pointer
// back to it) and passes, within a thread, from a finished adapter to the next one with the same
// parameters: setting zlib up and tearing it down costs more than the data of a small entry.
// Internal to the engine.
#pragma once

#include <memory>

#include <zlib.h>

namespace corvane {

class TZState {
public:
  // Ready to deflate at zlib's Level with WindowBits; EZCompressionError when zlib refuses them.
  static TZState Deflater(int Level, int WindowBits);
  // Ready to inflate with WindowBits; EZDecompressionError when zlib refuses them.
  static TZState Inflater(int WindowBits);

  TZState(TZState&&) noexcept = default;
  TZState& operator=(TZState&&) = delete;
  // Back to the thread's pool, or ended when the pool is full.
  ~TZState();

  z_stream& Stream() { return *FStream; }

private:
  TZState(std::unique_ptr<z_stream> Stream, bool Deflate, int Level, int WindowBits)
      : FStream(std::move(Stream)), FDeflate(Deflate), FLevel(Level), FWindowBits(WindowBits) {}

  std::unique_ptr<z_stream> FStream;
  bool FDeflate;
  int FLevel;
  int FWindowBits;
};

}  // namespace corvane
