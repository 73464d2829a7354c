// Method 93, Zstandard, through libzstd: a decompressing stream and a compressing one.
#pragma once

#include <zstd.h>

#include <memory>

#include "archive/codec/CodecStream.hpp"

namespace corvane {

// One frame: the entry's data ends where it ends.
class TZstdDecompressionStream final : public TDecodingStream {
public:
  explicit TZstdDecompressionStream(TStream& Source);

protected:
  TCodecStep Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) override;

private:
  std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream*)> FStream;
};

class TZstdCompressionStream final : public TEncodingStream {
public:
  // SizeHint, when not 0, is the exact size of the data to come, written into the frame.
  TZstdCompressionStream(TStream& Dest, int Level, uint64_t SizeHint);
  ~TZstdCompressionStream() override;

protected:
  TCodecStep Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize, bool Finishing) override;

private:
  std::unique_ptr<ZSTD_CStream, size_t (*)(ZSTD_CStream*)> FStream;
};

}  // namespace corvane
