// Method 14, LZMA, and method 95, xz, through liblzma: decompressing streams for both and a
// compressing one for xz.
#pragma once

#include <lzma.h>

#include <array>

#include "archive/codec/CodecStream.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// General-purpose bit 1 of an LZMA entry: its data ends with an end-of-stream marker.
inline constexpr uint16_t FlagLzmaEndMarker = 0x0002;

// A liblzma stream, ended with its owner.
class TLzmaState {
public:
  TLzmaState() = default;
  ~TLzmaState() { lzma_end(&FStream); }
  TLzmaState(const TLzmaState&) = delete;
  TLzmaState& operator=(const TLzmaState&) = delete;

  lzma_stream& Stream() { return FStream; }
  // One lzma_code call over In and Out; a no-progress end of input is a step that moves nothing.
  template <typename E>
  TCodecStep Code(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize, lzma_action Action);

private:
  lzma_stream FStream = LZMA_STREAM_INIT;
};

// An xz stream, one of them: the entry's data ends where it ends.
class TXzDecompressionStream final : public TDecodingStream {
public:
  explicit TXzDecompressionStream(TStream& Source);

protected:
  TCodecStep Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) override;

private:
  TLzmaState FState;
};

// An LZMA entry as ZIP holds it: 2 bytes of encoder version, 2 bytes giving the size of the
// properties (5), the properties, then raw LZMA data, ended by a marker where bit 1 says so and
// otherwise by the local header's size.
class TLzmaDecompressionStream final : public TDecodingStream {
public:
  TLzmaDecompressionStream(TStream& Source, const TZipHeader& LocalHeader);

protected:
  TCodecStep Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) override;

private:
  void Start();

  static constexpr size_t HeaderSize = 9;
  static constexpr size_t PropertiesSize = 5;
  std::array<uint8_t, HeaderSize> FHeader{};
  size_t FHeaderFilled = 0;
  // The header of the .lzma form made of it, as it goes to liblzma.
  std::array<uint8_t, PropertiesSize + 8> FAlone{};
  size_t FAloneFed = 0;
  uint64_t FSize;  // LZMA_VLI_UNKNOWN where the data ends with its marker
  TLzmaState FState;
};

class TXzCompressionStream final : public TEncodingStream {
public:
  // SizeHint, when not 0, is the size of the data to come: the dictionary need not be larger.
  TXzCompressionStream(TStream& Dest, int Level, uint64_t SizeHint);
  ~TXzCompressionStream() override;

protected:
  TCodecStep Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize, bool Finishing) override;

private:
  TLzmaState FState;
};

}  // namespace corvane
