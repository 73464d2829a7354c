#include "archive/ChunkDeflate.hpp"

#include <zlib.h>

#include "archive/ZState.hpp"
#include "archive/ZStream.hpp"

namespace corvane {

namespace {

constexpr int RawDeflate = -15;
// A sync flush adds an empty stored block to what deflateBound allows for.
constexpr size_t FlushMargin = 16;

}  // namespace

TBytes DeflateChunk(const uint8_t* Dictionary, size_t DictionarySize, const uint8_t* Data, size_t Size,
                    bool Last) {
  TZState State = TZState::Deflater(Z_DEFAULT_COMPRESSION, RawDeflate);
  z_stream& Z = State.Stream();
  if (DictionarySize > 0)
    CheckDeflateResult(deflateSetDictionary(&Z, Dictionary, static_cast<uInt>(DictionarySize)));
  TBytes Out(deflateBound(&Z, static_cast<uLong>(Size)) + FlushMargin);
  Z.next_in = const_cast<Bytef*>(Data);  // zlib only reads through next_in
  Z.avail_in = static_cast<uInt>(Size);
  const int Flush = Last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    Z.next_out = Out.data() + Z.total_out;
    Z.avail_out = static_cast<uInt>(Out.size() - Z.total_out);
    const int Result = CheckDeflateResult(deflate(&Z, Flush));
    // Done when the stream has ended, or, for a sync flush, when all is in and room was left over.
    if (Result == Z_STREAM_END || (!Last && Z.avail_in == 0 && Z.avail_out > 0)) break;
    Out.resize(Out.size() * 2);
  }
  Out.resize(Z.total_out);
  return Out;
}

}  // namespace corvane
