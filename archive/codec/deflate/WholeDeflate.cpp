#include "archive/codec/deflate/WholeDeflate.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <memory>

#include "archive/codec/deflate/ZState.hpp"
#include "archive/ZStream.hpp"
#include "platform/Exceptions.hpp"

namespace corvane {

namespace {

constexpr int RawDeflate = -15;
// Below this size libdeflate 1.14, at its levels up to 9, makes more of text than zlib at the
// same level (on the bench corpus 3 to 8 % more under 12 KiB, less from 24 KiB), and its speed
// counts for little there.
constexpr size_t SmallestForLibdeflate = 12 * 1024;
constexpr int ZlibMaxLevel = 9;
// libdeflate's 0 only stores.
constexpr int LibdeflateMinLevel = 1;
constexpr int LibdeflateMaxLevel = 12;

struct TCompressorFree {
  void operator()(libdeflate_compressor* Compressor) const { libdeflate_free_compressor(Compressor); }
};
using TCompressor = std::unique_ptr<libdeflate_compressor, TCompressorFree>;

// Each thread keeps one compressor for each level it has used: making one costs more than
// deflating a small file.
libdeflate_compressor& CompressorOf(int Level) {
  thread_local std::array<TCompressor, LibdeflateMaxLevel + 1> Compressors;
  TCompressor& Compressor = Compressors[static_cast<size_t>(Level)];
  if (!Compressor) {
    Compressor.reset(libdeflate_alloc_compressor(Level));
    if (!Compressor) throw EZCompressionError("insufficient memory");
  }
  return *Compressor;
}

void ZlibDeflateWhole(const uint8_t* Data, size_t Size, int Level, TBytes& Out) {
  TZState State = TZState::Deflater(Level, RawDeflate);
  z_stream& Z = State.Stream();
  const size_t Start = Out.size();
  Out.resize(Start + deflateBound(&Z, static_cast<uLong>(Size)));
  Z.next_in = const_cast<Bytef*>(Data);  // zlib only reads through next_in
  Z.avail_in = static_cast<uInt>(Size);
  Z.next_out = Out.data() + Start;
  Z.avail_out = static_cast<uInt>(Out.size() - Start);
  // Within deflateBound one call ends the stream.
  if (CheckDeflateResult(deflate(&Z, Z_FINISH)) != Z_STREAM_END) throw EZCompressionError("buffer error");
  Out.resize(Start + Z.total_out);
}

}  // namespace

void DeflateWhole(const uint8_t* Data, size_t Size, int Level, TBytes& Out) {
  if (Level < LibdeflateMinLevel || Level > LibdeflateMaxLevel) throw EArgumentOutOfRange();
  if (Size < SmallestForLibdeflate && Level <= ZlibMaxLevel) {
    ZlibDeflateWhole(Data, Size, Level, Out);
    return;
  }
  libdeflate_compressor& Compressor = CompressorOf(Level);
  const size_t Start = Out.size();
  Out.resize(Start + libdeflate_deflate_compress_bound(&Compressor, Size));
  // 0 would mean too little room, which the bound rules out.
  const size_t Made =
      libdeflate_deflate_compress(&Compressor, Data, Size, Out.data() + Start, Out.size() - Start);
  if (Made == 0) throw EZCompressionError("buffer error");
  Out.resize(Start + Made);
}

}  // namespace corvane
