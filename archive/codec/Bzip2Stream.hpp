// Method 12, bzip2, through libbz2: a decompressing stream and a compressing one.
#pragma once

#include <bzlib.h>

#include "archive/codec/CodecStream.hpp"

namespace corvane {

class TBzip2DecompressionStream final : public TDecodingStream {
public:
  explicit TBzip2DecompressionStream(TStream& Source);
  ~TBzip2DecompressionStream() override;

protected:
  TCodecStep Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) override;

private:
  bz_stream FBz{};
};

class TBzip2CompressionStream final : public TEncodingStream {
public:
  // Level: the block size in units of 100,000 bytes.
  TBzip2CompressionStream(TStream& Dest, int Level);
  ~TBzip2CompressionStream() override;

protected:
  TCodecStep Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize, bool Finishing) override;

private:
  bz_stream FBz{};
};

}  // namespace corvane
