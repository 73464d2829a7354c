// Arbitrary bytes through the Deflate64 inflater, read in two patterns of sizes from sources
// that give all they have or one byte at a time: the same output, the same error and the source
// left at the same place. The bytes are also inflated as data: deflated by zlib without matches
// (Huffman codes only, or stored), whose streams Deflate64 reads as they are, they come back.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "archive/codec/deflate/Deflate64Stream.hpp"
#include "archive/ZStream.hpp"

namespace corvane {
namespace {

// Inflate drains a TDeflate64Stream over a chosen kind of source and records the bytes, the error
// text and the source's final position. CompareReadPatterns runs it twice on the raw input, once
// with large reads and once over one-byte refills, and compares the two records. RoundTrip instead
// packs the input with zlib and expects Inflate to return it unchanged. A mismatch ends in abort,
// which is how the fuzzer learns of it.
constexpr size_t OutputLimit = 16 << 20;

class TTrickleStream final : public TStream {
public:
  TTrickleStream(const uint8_t* Data, size_t Size) : FInner(Data, Size) {}
  // A Count of 0 stays 0; a larger one becomes 1, so the inflater has to resume at each byte of
  // its input.
  int32_t Read(void* Buffer, int32_t Count) override { return FInner.Read(Buffer, std::min(Count, 1)); }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }

private:
  TReadOnlyBytesStream FInner;
};

struct TInflated {
  TBytes Output;
  std::optional<std::string> Error;
  // The source's position when reading stopped, not the number of bytes remaining.
  int64_t Left = 0;
};

template <typename TSource, size_t N>
TInflated Inflate(const uint8_t* Data, size_t Size, const std::array<int32_t, N>& ReadSizes) {
  TInflated Result;
  TSource Source(Data, Size);
  TDeflate64Stream Stream(Source);
  // Must hold the largest entry of ReadSizes, which is 70000 in CompareReadPatterns.
  TBytes Buffer(70000);
  try {
    // The limit is tested before a read, not within it, so the output may pass it by up to one
    // read less a byte.
    for (size_t Turn = 0; Result.Output.size() < OutputLimit; ++Turn) {
      const int32_t Wanted = ReadSizes[Turn % N];
      const int32_t Got = Stream.Read(Buffer.data(), Wanted);
      if (Got < 0 || Got > Wanted) std::abort();
      Result.Output.insert(Result.Output.end(), Buffer.begin(), Buffer.begin() + Got);
      if (Got == 0) break;
    }
  } catch (const EZDecompressionError& Error) {
    // Output keeps what earlier reads delivered before the throw.
    Result.Error = Error.Message();
  }
  Result.Left = Source.Position();
  return Result;
}

void Fail(const char* What) {
  std::fprintf(stderr, "%s\n", What);
  std::abort();
}

void CompareReadPatterns(const uint8_t* Data, size_t Size) {
  const TInflated Whole = Inflate<TReadOnlyBytesStream>(Data, Size, std::array<int32_t, 3>{65536, 70000, 4096});
  const TInflated Trickled = Inflate<TTrickleStream>(Data, Size, std::array<int32_t, 5>{1, 3, 64, 4096, 777});
  if (Whole.Error != Trickled.Error) Fail("errors differ between read patterns");
  // A run that fails or reaches the limit may stop at another length than its partner, so just the
  // shared beginning is compared.
  const size_t Common = std::min(Whole.Output.size(), Trickled.Output.size());
  if (!std::equal(Whole.Output.begin(), Whole.Output.begin() + static_cast<ptrdiff_t>(Common),
                  Trickled.Output.begin()))
    Fail("output differs between read patterns");
  // The errors are equal here, so testing one of them covers both.
  if (!Whole.Error && Whole.Output.size() < OutputLimit && Trickled.Output.size() < OutputLimit) {
    if (Whole.Output.size() != Trickled.Output.size()) Fail("lengths differ between read patterns");
    if (Whole.Left != Trickled.Left) Fail("source left in different places");
  }
}

// Matches are avoided because Deflate64 gives length code 285 another meaning than Deflate does;
// literals and stored blocks read alike in both.
void RoundTrip(const uint8_t* Data, size_t Size, int Level, int Strategy) {
  z_stream Z{};
  // Negative window bits make zlib write raw deflate, without header or checksum.
  if (deflateInit2(&Z, Level, Z_DEFLATED, -15, 8, Strategy) != Z_OK) std::abort();
  // With room for deflateBound's worst case, a single Z_FINISH call reaches Z_STREAM_END.
  TBytes Packed(deflateBound(&Z, static_cast<uLong>(Size)) + 16);
  Z.next_in = const_cast<Bytef*>(Data);
  Z.avail_in = static_cast<uInt>(Size);
  Z.next_out = Packed.data();
  Z.avail_out = static_cast<uInt>(Packed.size());
  if (deflate(&Z, Z_FINISH) != Z_STREAM_END) std::abort();
  Packed.resize(Z.total_out);
  deflateEnd(&Z);
  const TInflated Back = Inflate<TTrickleStream>(Packed.data(), Packed.size(), std::array<int32_t, 2>{4096, 3});
  if (Back.Error || Back.Output.size() != Size || !std::equal(Back.Output.begin(), Back.Output.end(), Data))
    Fail("a stream without matches did not come back");
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  corvane::CompareReadPatterns(Data, Size);
  corvane::RoundTrip(Data, Size, Z_DEFAULT_COMPRESSION, Z_HUFFMAN_ONLY);
  corvane::RoundTrip(Data, Size, 0, Z_DEFAULT_STRATEGY);
  return 0;
}
