/*
 * Runs libbz2 one step at a time for the shared codec frame, which owns the block buffers and the
 * loops around them. Each step points the library's state at the caller's input and output, makes
 * one call, and works out from the remaining counts how much moved. Negative result codes become
 * exceptions of the direction concerned, and the library's stream-end code becomes the Ended flag
 * that stops the frame.
 */
#include "archive/codec/Bzip2Stream.hpp"

#include <string>

#include "archive/ZStream.hpp"

namespace corvane {

namespace {

// libbz2's own names of its codes.
std::string Bzip2Message(int Code) {
  switch (Code) {
    case BZ_SEQUENCE_ERROR: return "SEQUENCE_ERROR";
    case BZ_PARAM_ERROR: return "PARAM_ERROR";
    case BZ_MEM_ERROR: return "MEM_ERROR";
    case BZ_DATA_ERROR: return "DATA_ERROR";
    case BZ_DATA_ERROR_MAGIC: return "DATA_ERROR_MAGIC";
    case BZ_CONFIG_ERROR: return "CONFIG_ERROR";
    default: return "unknown error " + std::to_string(Code);
  }
}

// libbz2's errors are all negative. Zero and the positive codes report progress or the end, so
// they go back to the caller, which looks for BZ_STREAM_END.
template <typename E>
int Checked(int Code) {
  if (Code < 0) throw E(Bzip2Message(Code));
  return Code;
}

// The library counts in unsigned int; a block never comes near that.
void Point(bz_stream& Bz, const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) {
  Bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(In));  // only read through
  Bz.avail_in = static_cast<unsigned>(InSize);
  Bz.next_out = reinterpret_cast<char*>(Out);
  Bz.avail_out = static_cast<unsigned>(OutSize);
}

// The library counts avail_in and avail_out down: 65536 bytes shown with 100 left means 65436
// consumed. Unread stays 0, because bytes past the end are still in avail_in and never count as
// consumed.
TCodecStep StepOf(const bz_stream& Bz, size_t InSize, size_t OutSize, bool Ended) {
  return {InSize - Bz.avail_in, OutSize - Bz.avail_out, Ended};
}

}  // namespace

TBzip2DecompressionStream::TBzip2DecompressionStream(TStream& Source) : TDecodingStream(Source) {
  Checked<EZDecompressionError>(BZ2_bzDecompressInit(&FBz, 0, 0));
}

TBzip2DecompressionStream::~TBzip2DecompressionStream() { BZ2_bzDecompressEnd(&FBz); }

TCodecStep TBzip2DecompressionStream::Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) {
  Point(FBz, In, InSize, Out, OutSize);
  const int Code = Checked<EZDecompressionError>(BZ2_bzDecompress(&FBz));
  return StepOf(FBz, InSize, OutSize, Code == BZ_STREAM_END);
}

TBzip2CompressionStream::TBzip2CompressionStream(TStream& Dest, int Level) : TEncodingStream(Dest) {
  Checked<EZCompressionError>(BZ2_bzCompressInit(&FBz, Level, 0, 0));
}

TBzip2CompressionStream::~TBzip2CompressionStream() {
  // Has to come before BZ2_bzCompressEnd, as finishing still calls Encode on FBz. The base
  // destructor would be too late, with this class's Encode and FBz already gone.
  FinishQuietly();
  BZ2_bzCompressEnd(&FBz);
}

TCodecStep TBzip2CompressionStream::Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize,
                                           bool Finishing) {
  Point(FBz, In, InSize, Out, OutSize);
  // Once BZ_FINISH has been given, the library accepts no further BZ_RUN, so no data can follow
  // Finish.
  const int Code = Checked<EZCompressionError>(BZ2_bzCompress(&FBz, Finishing ? BZ_FINISH : BZ_RUN));
  return StepOf(FBz, InSize, OutSize, Code == BZ_STREAM_END);
}

}  // namespace corvane
