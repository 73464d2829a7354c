// Arbitrary bytes through TZDecompressionStream, as raw deflate and zlib-wrapped, checked against
// zlib's own inflate on the same bytes: the same output, an error exactly where zlib reports one,
// and the source left right after the compressed data.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "archive/ZStream.hpp"

namespace corvane {
namespace {

constexpr size_t OutputLimit = 16 << 20;
// Read sizes taken in turn, so output ends inside and across the adapter's buffer.
constexpr std::array<int32_t, 6> ReadSizes = {1, 3, 64, 4096, 65536, 100000};

struct TInflated {
  TBytes Output;
  bool Failed = false;  // zlib reported an error
  bool Ended = false;   // the stream's end was reached
  size_t Consumed = 0;  // input bytes up to the end
};

// zlib alone, all input at once; stops at OutputLimit.
TInflated Reference(const uint8_t* Data, size_t Size, int WindowBits) {
  TInflated Result;
  z_stream Z{};
  if (inflateInit2(&Z, WindowBits) != Z_OK) std::abort();
  Z.next_in = const_cast<Bytef*>(Data);
  Z.avail_in = static_cast<uInt>(Size);
  std::array<uint8_t, 65536> Buffer;
  while (Result.Output.size() < OutputLimit) {
    Z.next_out = Buffer.data();
    Z.avail_out = static_cast<uInt>(std::min(Buffer.size(), OutputLimit - Result.Output.size()));
    const int Code = inflate(&Z, Z_NO_FLUSH);
    Result.Output.insert(Result.Output.end(), Buffer.data(), Z.next_out);
    if (Code == Z_STREAM_END) {
      Result.Ended = true;
      break;
    }
    if (Code == Z_BUF_ERROR) break;  // the input ran out
    if (Code != Z_OK) {
      Result.Failed = true;
      break;
    }
  }
  Result.Consumed = Size - Z.avail_in;
  inflateEnd(&Z);
  return Result;
}

TInflated ThroughAdapter(const uint8_t* Data, size_t Size, int WindowBits) {
  TInflated Result;
  TReadOnlyBytesStream Source(Data, Size);
  TZDecompressionStream Stream(Source, WindowBits);
  TBytes Buffer(*std::max_element(ReadSizes.begin(), ReadSizes.end()));
  try {
    for (size_t Turn = 0; Result.Output.size() < OutputLimit; ++Turn) {
      const auto Wanted = static_cast<int32_t>(std::min<size_t>(ReadSizes[Turn % ReadSizes.size()],
                                                                OutputLimit - Result.Output.size()));
      const int32_t Got = Stream.Read(Buffer.data(), Wanted);
      if (Got < 0 || Got > Wanted) std::abort();
      Result.Output.insert(Result.Output.end(), Buffer.begin(), Buffer.begin() + Got);
      if (Got == 0) break;
    }
  } catch (const EZDecompressionError&) {
    Result.Failed = true;
  }
  Result.Consumed = static_cast<size_t>(Source.Position());
  return Result;
}

void Fail(const char* What, int WindowBits) {
  std::fprintf(stderr, "window bits %d: %s\n", WindowBits, What);
  std::abort();
}

void Compare(const uint8_t* Data, size_t Size, int WindowBits) {
  const TInflated Expected = Reference(Data, Size, WindowBits);
  const TInflated Actual = ThroughAdapter(Data, Size, WindowBits);
  if (Actual.Failed != Expected.Failed) Fail("error reported differently", WindowBits);
  // Reads stop at the first error, possibly before all of zlib's output of that call.
  const size_t Common = std::min(Actual.Output.size(), Expected.Output.size());
  if (!std::equal(Actual.Output.begin(), Actual.Output.begin() + static_cast<ptrdiff_t>(Common),
                  Expected.Output.begin())) {
    Fail("different output", WindowBits);
  }
  if (!Expected.Failed && Actual.Output.size() != Expected.Output.size()) Fail("different length", WindowBits);
  if (Expected.Ended && Actual.Consumed != Expected.Consumed) Fail("source not left after the data", WindowBits);
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  corvane::Compare(Data, Size, -15);
  corvane::Compare(Data, Size, 15);
  return 0;
}
