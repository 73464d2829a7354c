// zlib's state passes from one adapter to the next within a thread; what each adapter writes or
// reads must not show it.
#include <gtest/gtest.h>

#include <zlib.h>

#include "archive/ZStream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"

namespace corvane {
namespace {

using test::RawWindowBits;

TBytes Inflated(const TBytes& Compressed, size_t Size) {
  TMemoryStream In(Compressed);
  TZDecompressionStream Decompressor(In, RawWindowBits);
  TBytes Data(Size);
  Decompressor.ReadBuffer(Data.data(), static_cast<int64_t>(Size));
  return Data;
}

TEST(ZState, EachCompressorWritesWhatAFreshZlibStreamWrites) {
  const TBytes First = test::MixedData(300000);
  const TBytes Second = test::MixedData(5000);
  // The same level twice, then another level, then the first again: reused, new, reused.
  EXPECT_EQ(test::CompressThroughAdapter(First), test::ZLibDeflate(First, Z_DEFAULT_COMPRESSION));
  EXPECT_EQ(test::CompressThroughAdapter(Second), test::ZLibDeflate(Second, Z_DEFAULT_COMPRESSION));
  EXPECT_EQ(test::CompressThroughAdapter(Second, zcMax), test::ZLibDeflate(Second, 9));
  EXPECT_EQ(test::CompressThroughAdapter(First), test::ZLibDeflate(First, Z_DEFAULT_COMPRESSION));
}

TEST(ZState, ACompressorLeftUnfinishedLeavesNothingForTheNext) {
  const TBytes Data = test::MixedData(100000);
  {
    TMemoryStream Out;
    TZCompressionStream Abandoned(Out, zcDefault, RawWindowBits);
    Abandoned.WriteBuffer(Data.data(), 70000);
  }
  EXPECT_EQ(test::CompressThroughAdapter(Data), test::ZLibDeflate(Data, Z_DEFAULT_COMPRESSION));
}

TEST(ZState, ADecompressorAfterDamagedDataReadsTheNextStreamWhole) {
  const TBytes Data = test::MixedData(200000);
  TBytes Damaged = test::CompressThroughAdapter(Data);
  Damaged[Damaged.size() / 2] ^= 0xFF;
  Damaged[Damaged.size() / 2 + 1] ^= 0x55;
  try {
    Inflated(Damaged, Data.size());
  } catch (const Exception&) {
    // Damaged data may fail or end early; only what the next decompressor gives counts here.
  }
  EXPECT_EQ(Inflated(test::CompressThroughAdapter(Data), Data.size()), Data);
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
