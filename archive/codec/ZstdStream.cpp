/*
 * Adapts libzstd's streaming calls to the engine's decoding and encoding streams. Each step wraps
 * the given input and output in libzstd's buffer records, makes one library call and returns the
 * positions reached and whether the frame has ended. Progress between steps lives in the libzstd
 * context, and error codes become exceptions.
 */
#include "archive/codec/ZstdStream.hpp"

#include "archive/ZStream.hpp"

namespace corvane {

namespace {

template <typename E>
size_t Checked(size_t Code) {
  if (ZSTD_isError(Code)) throw E(ZSTD_getErrorName(Code));
  return Code;
}

template <typename T>
T* Made(T* Context) {
  if (Context == nullptr) throw EZLibError("Cannot allocate memory");
  return Context;
}

}  // namespace

TZstdDecompressionStream::TZstdDecompressionStream(TStream& Source)
    : TDecodingStream(Source), FStream(Made(ZSTD_createDStream()), ZSTD_freeDStream) {}

TCodecStep TZstdDecompressionStream::Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) {
  ZSTD_inBuffer Input{In, InSize, 0};
  ZSTD_outBuffer Output{Out, OutSize, 0};
  // 0 means the frame is fully decoded and flushed; other values only suggest the next input size.
  const size_t Hint = Checked<EZDecompressionError>(ZSTD_decompressStream(FStream.get(), &Output, &Input));
  return {Input.pos, Output.pos, Hint == 0};
}

TZstdCompressionStream::TZstdCompressionStream(TStream& Dest, int Level, uint64_t SizeHint)
    : TEncodingStream(Dest), FStream(Made(ZSTD_createCStream()), ZSTD_freeCStream) {
  Checked<EZCompressionError>(ZSTD_CCtx_setParameter(FStream.get(), ZSTD_c_compressionLevel, Level));
  // Pledging 0 would declare an empty frame, so an unknown size is not pledged.
  if (SizeHint > 0) Checked<EZCompressionError>(ZSTD_CCtx_setPledgedSrcSize(FStream.get(), SizeHint));
}

// The context goes only after the data is complete.
TZstdCompressionStream::~TZstdCompressionStream() { FinishQuietly(); }

TCodecStep TZstdCompressionStream::Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize,
                                          bool Finishing) {
  ZSTD_inBuffer Input{In, InSize, 0};
  ZSTD_outBuffer Output{Out, OutSize, 0};
  // While finishing, Left is what libzstd still has to flush, so the frame is complete only at 0.
  const size_t Left = Checked<EZCompressionError>(ZSTD_compressStream2(FStream.get(), &Output, &Input,
                                                                       Finishing ? ZSTD_e_end : ZSTD_e_continue));
  return {Input.pos, Output.pos, Finishing && Left == 0};
}

}  // namespace corvane
