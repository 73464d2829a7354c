// Finding a deflate stream's final block: after a sync flush zlib begins the final block of what
// follows on the flush's byte, in every kind of block; a stream that is not one whole stream of
// the size given is refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include "archive/codec/deflate/FinalBlock.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane::test {
namespace {

// First's deflate data ended by a sync flush, then Last's, which ends the stream; the final
// block of Last begins at the returned bit.
size_t FlushedThenFinished(const TBytes& First, const TBytes& Last, int Level, int Strategy, TBytes& Out) {
  z_stream Z{};
  EXPECT_EQ(deflateInit2(&Z, Level, Z_DEFLATED, RawWindowBits, 8, Strategy), Z_OK);
  Out.resize(deflateBound(&Z, static_cast<uLong>(First.size() + Last.size())) + 64);
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  Z.next_in = const_cast<Bytef*>(First.data());
  Z.avail_in = static_cast<uInt>(First.size());
  EXPECT_EQ(deflate(&Z, Z_SYNC_FLUSH), Z_OK);
  const size_t Flushed = Z.total_out;
  Z.next_in = const_cast<Bytef*>(Last.data());
  Z.avail_in = static_cast<uInt>(Last.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Flushed * 8;
}

struct TBlockCase {
  const char* Title;
  TBytes First;
  TBytes Last;
  int Level;
  int Strategy;
};

const TBlockCase BlockCases[] = {
    {"Dynamic", MixedData(300000, 1), MixedData(5000, 2), 6, Z_DEFAULT_STRATEGY},
    {"Fixed", MixedData(100000, 3), MixedData(300, 4), 6, Z_FIXED},
    {"Stored", RandomBytes(200000, 5), RandomBytes(70000, 6), 0, Z_DEFAULT_STRATEGY},
    {"LongMatches", TBytes(500000, 7), TBytes(90000, 7), 9, Z_DEFAULT_STRATEGY},
    {"NothingAfter", MixedData(20000, 8), {}, 6, Z_DEFAULT_STRATEGY},
};

class FinalBlock : public ::testing::TestWithParam<TBlockCase> {};

TEST_P(FinalBlock, BeginsWhereTheFlushEndedAndEndsInTheLastByte) {
  const TBlockCase& Case = GetParam();
  TBytes Stream;
  const size_t Header = FlushedThenFinished(Case.First, Case.Last, Case.Level, Case.Strategy, Stream);
  const TFinalBlock Found = FindFinalBlock(Stream.data(), Stream.size(), Case.First.size() + Case.Last.size());
  // A stored final block of more than 65,535 bytes is several blocks, the final one the last.
  if (Case.Level != 0) {
    EXPECT_EQ(Found.HeaderBit, Header);
  }
  EXPECT_GE(Found.HeaderBit, Header);
  EXPECT_GT(Found.EndBit, Stream.size() * 8 - 8);
  EXPECT_LE(Found.EndBit, Stream.size() * 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalBlock, ::testing::ValuesIn(BlockCases),
                         [](const ::testing::TestParamInfo<TBlockCase>& Info) {
                           return std::string(Info.param.Title);
                         });

// Each fault in its own copy of one good stream.
TEST(FinalBlock, RefusesWhatIsNotOneStreamOfTheSize) {
  const TBytes Data = MixedData(40000, 9);
  const TBytes Good = ZLibDeflate(Data);
  TBytes Cut(Good.begin(), Good.end() - 1);
  TBytes Longer = Good;
  Longer.push_back(0);
  TBytes Reserved = Good;
  Reserved[0] |= 6;  // block type 3
  TBytes Stored = ZLibDeflate(RandomBytes(100, 10), 0);
  Stored[3] ^= 1;  // NLEN no longer LEN's complement
  const struct {
    const char* Title;
    const TBytes& Stream;
    uint64_t Size;
  } Cases[] = {{"Cut", Cut, Data.size()},         {"ByteAfter", Longer, Data.size()},
               {"Smaller", Good, Data.size() - 1}, {"Larger", Good, Data.size() + 1},
               {"ReservedType", Reserved, Data.size()}, {"StoredLength", Stored, 100},
               {"Empty", TBytes{}, 0}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    ExpectError<EZDecompressionError>(
        [&] { FindFinalBlock(Case.Stream.data(), Case.Stream.size(), Case.Size); }, "data error");
  }
}

}  // namespace
}  // namespace corvane::test
