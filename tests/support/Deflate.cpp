/*
 * Compresses and inflates whole buffers, by calling zlib directly or through TZCompressionStream.
 * TDeflater and TInflater each own one zlib state for the length of a call, so it is released even
 * when a later step throws. Failures of the direct calls come out as std::runtime_error.
 */
#include "tests/support/Deflate.hpp"

#include <stdexcept>
#include <string>

namespace corvane::test {

namespace {

struct TDeflater {
  z_stream Z{};
  TDeflater(int Level, int WindowBits) {
    if (deflateInit2(&Z, Level, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
  }
  ~TDeflater() { deflateEnd(&Z); }
  // A copy would end the same zlib state twice.
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
};

struct TInflater {
  z_stream Z{};
  explicit TInflater(int WindowBits) {
    if (inflateInit2(&Z, WindowBits) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  }
  ~TInflater() { inflateEnd(&Z); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
};

}  // namespace

TBytes ZLibDeflate(const TBytes& Data, int Level, int WindowBits) {
  TDeflater Deflater(Level, WindowBits);
  // Asked after the init, so the bound fits the chosen level and window bits. With that much room
  // a single Z_FINISH call can complete the stream, and any result but Z_STREAM_END is an error.
  TBytes Result(deflateBound(&Deflater.Z, Data.size()));
  Deflater.Z.next_in = const_cast<Bytef*>(Data.data());
  Deflater.Z.avail_in = static_cast<uInt>(Data.size());
  Deflater.Z.next_out = Result.data();
  Deflater.Z.avail_out = static_cast<uInt>(Result.size());
  if (deflate(&Deflater.Z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  Result.resize(Deflater.Z.total_out);
  return Result;
}

TBytes ZLibInflate(const TBytes& Compressed, int WindowBits) {
  TInflater Inflater(WindowBits);
  Inflater.Z.next_in = const_cast<Bytef*>(Compressed.data());
  Inflater.Z.avail_in = static_cast<uInt>(Compressed.size());
  TBytes Result;
  int Code = Z_OK;
  while (Code == Z_OK) {
    uint8_t Piece[16384];
    Inflater.Z.next_out = Piece;
    Inflater.Z.avail_out = sizeof Piece;
    // Input that is cut off ends the loop too: once no progress is possible inflate returns
    // Z_BUF_ERROR, which the check below raises.
    Code = inflate(&Inflater.Z, Z_NO_FLUSH);
    Result.insert(Result.end(), Piece, Piece + (sizeof Piece - Inflater.Z.avail_out));
  }
  if (Code != Z_STREAM_END) throw std::runtime_error("inflate failed: " + std::to_string(Code));
  if (Inflater.Z.avail_in != 0) throw std::runtime_error("bytes after the compressed data");
  return Result;
}

TBytes CompressThroughAdapter(const TBytes& Data, TZCompressionLevel Level, int WindowBits) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, Level, WindowBits);
  Compressor.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
  // Needed before the bytes are taken: Compressor is destroyed only after the return value is
  // made, too late to add the rest.
  Compressor.Finish();
  return Dest.Bytes();
}

}  // namespace corvane::test
