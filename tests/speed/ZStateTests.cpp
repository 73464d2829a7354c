// zlib's state passes from one adapter to the next within a thread; what each adapter writes or
// reads must not show it.
#include <gtest/gtest.h>

#include <zlib.h>

#include "archive/ZStream.hpp"
#include "tests/zstream/MixedData.hpp"

namespace corvane {
namespace {

constexpr int RawDeflate = -15;

TBytes Deflated(const TBytes& Data, TZCompressionLevel Level = zcDefault) {
  TMemoryStream Out;
  TZCompressionStream Compressor(Out, Level, RawDeflate);
  Compressor.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
  Compressor.Finish();
  return Out.Bytes();
}

TBytes FreshZlibDeflate(const TBytes& Data, int Level) {
  z_stream Z{};
  deflateInit2(&Z, Level, Z_DEFLATED, RawDeflate, 8, Z_DEFAULT_STRATEGY);
  TBytes Out(deflateBound(&Z, static_cast<uLong>(Data.size())));
  Z.next_in = const_cast<Bytef*>(Data.data());
  Z.avail_in = static_cast<uInt>(Data.size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

TBytes Inflated(const TBytes& Compressed, size_t Size) {
  TMemoryStream In(Compressed);
  TZDecompressionStream Decompressor(In, RawDeflate);
  TBytes Data(Size);
  Decompressor.ReadBuffer(Data.data(), static_cast<int64_t>(Size));
  return Data;
}

TEST(ZState, EachCompressorWritesWhatAFreshZlibStreamWrites) {
  const TBytes First = testing::MixedData(300000);
  const TBytes Second = testing::MixedData(5000);
  // The same level twice, then another level, then the first again: reused, new, reused.
  EXPECT_EQ(Deflated(First), FreshZlibDeflate(First, Z_DEFAULT_COMPRESSION));
  EXPECT_EQ(Deflated(Second), FreshZlibDeflate(Second, Z_DEFAULT_COMPRESSION));
  EXPECT_EQ(Deflated(Second, zcMax), FreshZlibDeflate(Second, 9));
  EXPECT_EQ(Deflated(First), FreshZlibDeflate(First, Z_DEFAULT_COMPRESSION));
}

TEST(ZState, ACompressorLeftUnfinishedLeavesNothingForTheNext) {
  const TBytes Data = testing::MixedData(100000);
  {
    TMemoryStream Out;
    TZCompressionStream Abandoned(Out, zcDefault, RawDeflate);
    Abandoned.WriteBuffer(Data.data(), 70000);
  }
  EXPECT_EQ(Deflated(Data), FreshZlibDeflate(Data, Z_DEFAULT_COMPRESSION));
}

TEST(ZState, ADecompressorAfterDamagedDataReadsTheNextStreamWhole) {
  const TBytes Data = testing::MixedData(200000);
  TBytes Damaged = Deflated(Data);
  Damaged[Damaged.size() / 2] ^= 0xFF;
  Damaged[Damaged.size() / 2 + 1] ^= 0x55;
  try {
    Inflated(Damaged, Data.size());
  } catch (const Exception&) {
    // Damaged data may fail or end early; only what the next decompressor gives counts here.
  }
  EXPECT_EQ(Inflated(Deflated(Data), Data.size()), Data);
  // A zlib-wrapped stream after raw ones: the reused state takes the new window bits.
  TMemoryStream Wrapped;
  {
    TZCompressionStream Compressor(Wrapped);
    Compressor.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
  }
  Wrapped.SetPosition(0);
  TZDecompressionStream Decompressor(Wrapped);
  TBytes Back(Data.size());
  Decompressor.ReadBuffer(Back.data(), static_cast<int64_t>(Back.size()));
  EXPECT_EQ(Back, Data);
}

}  // namespace
}  // namespace corvane
